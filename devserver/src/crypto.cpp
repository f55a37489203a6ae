/*
 * Hashes passwords, makes random tokens, ids and passwords, and decodes base64, all through
 * libsodium. initialise has to run first, since it starts the library and prepares the dummy hash.
 * A password is checked against its stored hash by verify_password, or against the dummy when
 * there is no account, so that both take the same kind of work.
 */
#include "crypto.hpp"

#include <sodium.h>

#include <stdexcept>
#include <vector>

namespace tessaron::crypto {

namespace {

// A hash of a random password that nobody knows, for sign-ins without an account.
const std::string& dummy_hash() {
  static const std::string hash = hash_password(new_token());
  return hash;
}

}  // namespace

void initialise() {
  // sodium_init returns 1 when the library is already running, so only a negative result is a
  // failure and a second call does no harm.
  if (sodium_init() < 0) throw std::runtime_error("libsodium could not be initialised");
  // Made now, so that the first unknown sign-in costs no more than the later ones.
  dummy_hash();
}

std::string hash_password(std::string_view password) {
  char out[crypto_pwhash_STRBYTES];
  // The text written to out holds the salt and the limits beside the hash, so verifying needs
  // nothing else. The salt is random, so hashing one password twice gives two different texts.
  if (crypto_pwhash_str(out, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                        crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0) {
    throw std::runtime_error("out of memory while hashing a password");
  }
  return out;
}

bool verify_password(const std::string& hash, std::string_view password) {
  return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

bool verify_against_dummy(std::string_view password) {
  // The result is dropped on purpose: the call is made for the time it takes.
  verify_password(dummy_hash(), password);
  return false;
}

std::string new_token() {
  unsigned char bytes[32];
  randombytes_buf(bytes, sizeof bytes);
  // The length includes the closing NUL: 32 bytes become 43 characters, so the array has 44.
  char text[sodium_base64_ENCODED_LEN(32, sodium_base64_VARIANT_URLSAFE_NO_PADDING)];
  sodium_bin2base64(text, sizeof text, bytes, sizeof bytes, sodium_base64_VARIANT_URLSAFE_NO_PADDING);
  sodium_memzero(bytes, sizeof bytes);
  return text;
}

std::string token_hash(std::string_view token) {
  unsigned char digest[crypto_generichash_BYTES];
  // No key and no salt go in, so a token gives the same hash each time and can be found by it.
  crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char*>(token.data()),
                     token.size(), nullptr, 0);
  char hex[crypto_generichash_BYTES * 2 + 1];
  sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
  return hex;
}

std::string random_hex(std::size_t bytes) {
  std::vector<unsigned char> raw(bytes);
  randombytes_buf(raw.data(), raw.size());
  // sodium_bin2hex also writes a closing NUL, which needs the extra place and is removed again
  // below. For 2 bytes the buffer is 5 long and the result 4.
  std::string hex(bytes * 2 + 1, '\0');
  sodium_bin2hex(hex.data(), hex.size(), raw.data(), raw.size());
  hex.pop_back();
  return hex;
}

std::string new_demo_password() {
  // Four groups of four letters and digits, without look-alikes.
  static constexpr char alphabet[] = "abcdefghjkmnpqrstuvwxyz23456789";
  std::string password;
  for (int i = 0; i < 16; ++i) {
    if (i > 0 && i % 4 == 0) password += '-';
    // sizeof counts the closing NUL of the alphabet, so 1 is taken off to keep it from being
    // drawn.
    password += alphabet[randombytes_uniform(sizeof alphabet - 1)];
  }
  return password;
}

std::optional<std::string> decode_base64(std::string_view text) {
  // The extra 3 covers what the division drops: 8 characters get room for 9 bytes and decode to at
  // most 6.
  std::string bytes(text.size() / 4 * 3 + 3, '\0');
  std::size_t length = 0;
  const char* end = nullptr;
  // No characters are set to be ignored, so decoding stops at a line break or blank. Comparing end
  // with the end of the text then refuses input that was decoded only in part.
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size(), text.data(), text.size(),
                        nullptr, &length, &end, sodium_base64_VARIANT_ORIGINAL) != 0 ||
      end != text.data() + text.size()) {
    return std::nullopt;
  }
  bytes.resize(length);
  return bytes;
}

}  // namespace tessaron::crypto
