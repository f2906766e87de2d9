// Known-answer tests against published vectors (FIPS 81, SP 800-38A, RFC 4231, RFC 4648).
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "engine/crypto/Base64.h"
#include "engine/crypto/BlockCiphers.h"
#include "engine/crypto/CryptoError.h"
#include "engine/crypto/Hmac.h"

using namespace Engine;

namespace {

// Turns pairs of hex digits into bytes, so "0f" becomes the byte 15. The loop needs two digits per
// step, and an odd last digit is dropped.
std::string fromHex(std::string_view hex) {
  std::string out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
  return out;
}

}  // namespace

TEST(DesCbc, MatchesFips81Example) {
  const std::string key = fromHex("0123456789abcdef"), iv = fromHex("1234567890abcdef");
  const std::string plain = "Now is the time for all ";
  std::string cipher = DesCbc::Encrypt(key, iv, plain);
  // 24 whole bytes gain a full block of padding; the first three blocks are the published ones.
  ASSERT_EQ(cipher.size(), 32u);
  // The published vector has no padding, so the fourth block is left out of the comparison.
  EXPECT_EQ(ToHex(cipher.substr(0, 24)), "e5c7cdde872bf27c43e934008c389c0f683788499a7c05f6");
  EXPECT_EQ(DesCbc::Decrypt(key, iv, cipher), plain);
}

TEST(DesCbc, EmptyDocumentWithTheSaveFileKeyIsOneBlock) {
  const std::string key = "Qm4!vR7z";
  // The key also serves as the IV. Two bytes of text plus six of padding fill one 8-byte block,
  // which Base64 writes as 12 characters.
  std::string cipher = DesCbc::Encrypt(key, key, "{}");
  EXPECT_EQ(Base64::Encode(cipher), "kUNLDCiGkxo=");
  EXPECT_EQ(DesCbc::Decrypt(key, key, cipher), "{}");
}

TEST(DesCbc, RejectsBadInput) {
  const std::string key = "Qm4!vR7z";
  // A key of the wrong length is a caller's error and throws invalid_argument, while bad data
  // throws CryptoError.
  EXPECT_THROW(DesCbc::Encrypt("short", key, "x"), std::invalid_argument);
  // Padding adds at least one byte, so even an empty text encrypts to a whole block; zero or seven
  // bytes cannot be a ciphertext.
  EXPECT_THROW(DesCbc::Decrypt(key, key, ""), CryptoError);
  EXPECT_THROW(DesCbc::Decrypt(key, key, "1234567"), CryptoError);
  // A wrong key almost never leaves a valid padding behind.
  std::string cipher = DesCbc::Encrypt(key, key, "{\"A\":\"1\"}");
  // DES ignores the lowest bit of each key byte. The letters z and y also differ in the next bit,
  // so these really are two different keys.
  EXPECT_THROW(DesCbc::Decrypt("Qm4!vR7y", "Qm4!vR7y", cipher), CryptoError);
}

TEST(Aes256Cbc, MatchesSp80038aF25) {
  const std::string key = fromHex("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4");
  const std::string iv = fromHex("000102030405060708090a0b0c0d0e0f");
  const std::string plain = fromHex(
      "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
      "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710");
  std::string cipher = Aes256Cbc::Encrypt(key, iv, plain);
  // 64 bytes are already whole blocks, so padding adds a full one of 16.
  ASSERT_EQ(cipher.size(), 80u);
  EXPECT_EQ(ToHex(cipher.substr(0, 64)),
            "f58c4c04d6e5f1ba779eabfb5f7bfbd69cfc4e967edb808d679f777bc6702c7d"
            "39f23369a9d9bacfa530e26304231461b2eb05e2c39be9fcda6c19078c6a9d1b");
  EXPECT_EQ(Aes256Cbc::Decrypt(key, iv, cipher), plain);
  // 16 bytes would be a valid AES-128 key, but this cipher accepts 32 only.
  EXPECT_THROW(Aes256Cbc::Encrypt(key.substr(0, 16), iv, plain), std::invalid_argument);
}

TEST(Pkcs7, PadsAndChecksEveryByte) {
  // Even an empty text gains a block, so the last byte always tells how much to remove.
  EXPECT_EQ(Pkcs7::Pad("", 8), std::string(8, '\x08'));
  EXPECT_EQ(Pkcs7::Pad("1234567", 8), "1234567\x01");
  EXPECT_EQ(Pkcs7::Unpad("1234567\x01", 8), "1234567");
  EXPECT_EQ(Pkcs7::Unpad(std::string(8, '\x08'), 8), "");
  // In order: padding bytes that disagree, a count of zero, a count above the block size of 8, and
  // seven bytes, which is no whole block. The second needs its explicit length because the string
  // would otherwise end at the zero byte.
  for (std::string bad : {std::string("123456\x03\x02"), std::string("1234567\x00", 8), std::string("1234567\x09"),
                          std::string("1234\x04\x04\x04")})
    EXPECT_THROW(Pkcs7::Unpad(bad, 8), CryptoError) << ToHex(bad);
}

TEST(HmacSha256, MatchesRfc4231) {
  EXPECT_EQ(ToHex(HmacSha256::Digest(std::string(20, '\x0b'), "Hi There")),
            "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7");
  EXPECT_EQ(ToHex(HmacSha256::Digest("Jefe", "what do ya want for nothing?")),
            "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
  std::string tag = HmacSha256::Digest("Jefe", "data");
  EXPECT_TRUE(HmacSha256::Verify("Jefe", "data", tag));
  // One flipped bit in the middle of the tag must be enough to fail.
  tag[5] ^= 1;
  EXPECT_FALSE(HmacSha256::Verify("Jefe", "data", tag));
}

TEST(Base64, MatchesRfc4648) {
  const std::pair<const char*, const char*> cases[] = {
      {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}};
  // Lengths 0 to 6 cover each remainder modulo 3, and so each amount of padding.
  for (auto [plain, encoded] : cases) {
    EXPECT_EQ(Base64::Encode(plain), encoded);
    EXPECT_EQ(Base64::Decode(encoded), plain);
  }
  // The bits 111110 and 111111 are 62 and 63, the two symbols in which the standard and URL
  // alphabets differ.
  EXPECT_EQ(Base64::Encode("\xfb\xff"), "+/8=");
}

TEST(Base64, DecoderIsStrict) {
  // "Zh==" and "Zm9=" have the right shape but set bits that the padding leaves unused: h is 33,
  // binary 100001, where the last four bits must be zero. Accepting them would give one text
  // several encodings.
  for (const char* bad : {"Zg=", "Zg", "Zm9v\n", " Zm9v", "Zm 9v", "Z===", "Zg==Zg==", "Zh==", "Zm9=", "Zm-v", "=Zm9"})
    EXPECT_THROW(Base64::Decode(bad), CryptoError) << bad;
}
