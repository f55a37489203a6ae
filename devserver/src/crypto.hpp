#pragma once
#include <optional>
#include <string_view>
#include <string>
#include <string_view>

namespace tessaron::crypto {

// Call once before any other function here; throws when libsodium cannot start.
void initialise();

// argon2id with libsodium's interactive limits.
std::string hash_password(std::string_view password);
bool verify_password(const std::string& hash, std::string_view password);
// Verifies against a fixed hash of a random password, so that an unknown
// account costs as much as a known one. Always false.
bool verify_against_dummy(std::string_view password);

// 32 random bytes, URL-safe base64 without padding: handed out once.
std::string new_token();
// BLAKE2b-256 of the token, hex: what the database keeps.
std::string token_hash(std::string_view token);
// Random hex text of `bytes` bytes, for public ids.
std::string random_hex(std::size_t bytes);
// A readable random password for the demo accounts.
std::string new_demo_password();

// Standard base64 (with padding) back to bytes; nothing when the text is not base64.
std::optional<std::string> decode_base64(std::string_view text);

}  // namespace tessaron::crypto
