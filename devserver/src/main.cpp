// tessaron-devserver: the local backend for the console, its developers and its tests.
#include <boost/asio/io_context.hpp>
#include <boost/asio/signal_set.hpp>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <thread>

#include "crypto.hpp"
#include "options.hpp"
#include "server.hpp"

namespace {

std::string listen_url(const tessaron::ServerOptions& options, unsigned short port) {
  const bool ipv6 = options.address.find(':') != std::string::npos;
  return "http://" + (ipv6 ? "[" + options.address + "]" : options.address) + ":" + std::to_string(port);
}

void print_banner(const tessaron::ServerOptions& options, unsigned short port) {
  std::cout << "tessaron-devserver listening on " << listen_url(options, port) << " (REST /api/v1, WebSocket /ws)";
  if (options.seed_demo && !options.demo_password.empty()) {
    std::cout << "; sign in as admin, moderator, support or visitor with the password ";
    // A generated password is printed so that it can be used; a given one is a secret the user already has.
    std::cout << (options.demo_password_generated ? options.demo_password : std::string("you set"));
  }
  if (options.test_control) std::cout << "; test controls under /__test/";
  std::cout << std::endl;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    tessaron::crypto::initialise();
    auto command_line = tessaron::parse_command_line(argc, argv, std::getenv("TESSARON_DEMO_PASSWORD"));
    if (command_line.show_help) {
      std::cout << tessaron::usage_text();
      return 0;
    }
    if (!command_line.error.empty()) {
      std::cerr << "tessaron-devserver: " << command_line.error << "\n\n" << tessaron::usage_text();
      return 2;
    }
    const auto options = command_line.options;
    // An installed devserver's default database lies in a folder of the user's that may not exist yet.
    if (const auto folder = options.database.parent_path();
        options.database == tessaron::default_database_path() && !folder.empty()) {
      std::filesystem::create_directories(folder);
    }
    tessaron::Server server(command_line.options);

    // Signals are waited for on a thread of their own, so a stop request
    // reaches the server however busy its network thread is.
    boost::asio::io_context signal_io;
    boost::asio::signal_set signals(signal_io, SIGINT, SIGTERM);
    signals.async_wait([&](const boost::system::error_code& ec, int) {
      if (!ec) server.stop();
    });
    std::thread signal_thread([&] { signal_io.run(); });

    print_banner(options, server.port());
    server.run();

    signal_io.stop();
    signal_thread.join();
    std::cout << "tessaron-devserver stopped" << std::endl;
    return 0;
  } catch (const std::exception& failure) {
    std::cerr << "tessaron-devserver: " << failure.what() << std::endl;
    return 1;
  }
}
