// The virtual printer's Airkiss receiver reads the message from the lengths
// alone, as they arrive in the air: some lost, some repeated, all carrying
// the same overhead on top of their value.
#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "netprov/airkiss_lengths.h"
#include "sim/airkiss_decoder.h"

namespace {

using rwsim::AirkissDecoder;

// Feeds every length of `passes` passes of the sequence; the first message
// decoded, if any.
std::optional<AirkissDecoder::Message> Decode(AirkissDecoder &decoder, const std::vector<unsigned> &lengths) {
  for (unsigned n : lengths)
    if (auto message = decoder.Feed(n)) return message;
  return std::nullopt;
}

std::vector<unsigned> Sent(const std::string &ssid, const std::string &password, uint8_t random, int passes = 3) {
  const auto once = rw::AirkissLengths(ssid, password, random);
  std::vector<unsigned> out;
  for (int i = 0; i < passes; ++i) out.insert(out.end(), once.begin(), once.end());
  return out;
}

TEST(AirkissDecoder, ReadsTheMessageDespiteLossRepeatsAndOverhead) {
  const std::string ssid = "Office-2.4GHz", password = "correct horse battery staple";
  const uint8_t random = 0xC3;
  std::mt19937 rng(7);
  auto lossy = [&](double share) {
    std::vector<unsigned> out;
    for (unsigned n : Sent(ssid, password, random, 6))
      if (!std::bernoulli_distribution(share)(rng)) out.push_back(n);
    return out;
  };
  auto twice = [&] {
    std::vector<unsigned> out;
    for (unsigned n : Sent(ssid, password, random)) out.insert(out.end(), {n, n});
    return out;
  };
  auto plus = [&](unsigned overhead) {
    std::vector<unsigned> out;
    for (unsigned n : Sent(ssid, password, random)) out.push_back(n + overhead);
    return out;
  };
  struct Case {
    const char *name;
    std::vector<unsigned> lengths;
  } cases[] = {
      {"as sent", Sent(ssid, password, random, 1)},
      {"a tenth lost", lossy(0.1)},
      {"a quarter lost", lossy(0.25)},
      {"every datagram twice", twice()},
      {"52 bytes of frame on each", plus(52)},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    AirkissDecoder decoder;
    const auto message = Decode(decoder, c.lengths);
    ASSERT_TRUE(message.has_value());
    EXPECT_EQ(message->ssid, ssid);
    EXPECT_EQ(message->password, password);
    EXPECT_EQ(message->random, random);
  }
}

TEST(AirkissDecoder, ShortAndEmptyTextsAndTotalsWithAZeroHighNibble) {
  struct Case {
    std::string ssid, password;
  } cases[] = {{"A", ""}, {"AB", "x"}, {std::string(14, 'n'), ""}, {std::string(100, 'n'), std::string(31, 'p')}, {std::string(100, 'n'), std::string(154, 'p')}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.ssid.size() + c.password.size());
    AirkissDecoder decoder;
    const auto message = Decode(decoder, Sent(c.ssid, c.password, 0x01));
    ASSERT_TRUE(message.has_value());
    EXPECT_EQ(message->ssid, c.ssid);
    EXPECT_EQ(message->password, c.password);
  }
}

// A sender that starts over with other credentials is decoded with those,
// never with a mix of both.
TEST(AirkissDecoder, FollowsASenderThatStartsOverWithOtherData) {
  AirkissDecoder decoder;
  auto first = Sent("First", "one", 0x11, 1);
  first.resize(200 + 80 + 4 + 3);  // cut off in its first block
  EXPECT_FALSE(Decode(decoder, first).has_value());
  const auto message = Decode(decoder, Sent("Second", "two", 0x22));
  ASSERT_TRUE(message.has_value());
  EXPECT_EQ(message->ssid, "Second");
  EXPECT_EQ(message->password, "two");
  EXPECT_EQ(message->random, 0x22);
}

TEST(AirkissDecoder, FindsNothingInNoise) {
  std::mt19937 rng(3);
  AirkissDecoder decoder;
  std::vector<unsigned> noise(200000);
  for (unsigned &n : noise) n = std::uniform_int_distribution<unsigned>(0, 1600)(rng);
  EXPECT_FALSE(Decode(decoder, noise).has_value());
}

}  // namespace
