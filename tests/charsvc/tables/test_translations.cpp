// Translation tables checked against the platform converters: a sample of
// every set's characters goes through the file's tables to UCS-2 and back,
// and through VMBCS.
#include <gtest/gtest.h>

#include <string>

#include "charset_map.h"
#include "charsets.h"
#include "codec.h"
#include "table_file_fixture.h"
#include "tlb_format.h"

namespace {

namespace tlb = gw::tlb;
using gw::tlbc::Charset;
using tlbtest::built_file;

std::string bytes_of(uint32_t code) {
  std::string s;
  for (int shift = 24; shift >= 0; shift -= 8)
    if (code >> shift || shift == 0) s.push_back(static_cast<char>((code >> shift) & 0xFF));
  return s;
}

std::string unit(uint16_t u) { return std::string{static_cast<char>(u & 0xFF), static_cast<char>(u >> 8)}; }

// Every code of a single-byte set; every 13th of the larger ones.
bool sampled(const gw::tlbc::CharsetMap &map, uint32_t code) {
  return map.to_unicode.size() < 512 || code % 13 == 0;
}

class SetTables : public ::testing::TestWithParam<uint16_t> {};

TEST_P(SetTables, CharactersRoundTripThroughUnicodeAndVmbcs) {
  const Charset *cs = gw::tlbc::find_charset(GetParam());
  ASSERT_NE(cs, nullptr);
  const auto &f = built_file();
  const auto to_unicode = f.translation(0, cs->csid, tlb::kCsidUnicode);
  const auto to_vmbcs = f.translation(1, cs->csid, tlb::kCsidVmbcs);
  const auto pivot = f.translation(0, tlb::kCsidUnicode, tlb::kCsidVmbcs);
  ASSERT_TRUE(to_unicode && to_vmbcs && pivot);
  const size_t cs_to_u = f.descriptor_from(*to_unicode, cs->csid);
  const size_t u_to_cs = f.descriptor_from(*to_unicode, tlb::kCsidUnicode);
  const size_t cs_to_v = f.descriptor_from(*to_vmbcs, cs->csid);
  const size_t v_to_cs = f.descriptor_from(*to_vmbcs, tlb::kCsidVmbcs);
  const size_t v_to_u = f.descriptor_from(*pivot, tlb::kCsidVmbcs);

  // The converter is asked afresh, not through the compiler's own maps.
  auto codec = gw::tlbc::open_codec(*cs);
  const gw::tlbc::CharsetMap map = gw::tlbc::read_charset(*cs);
  ASSERT_GT(map.to_unicode.size(), 90u);
  size_t checked = 0;
  for (const auto &[code, expected_unit] : map.to_unicode) {
    if (!sampled(map, code)) continue;
    SCOPED_TRACE(::testing::Message() << cs->label << " code 0x" << std::hex << code);
    char32_t c = 0;
    ASSERT_TRUE(codec->decode(bytes_of(code), c));
    ASSERT_EQ(c, expected_unit);
    EXPECT_EQ(tlbtest::lookup(f, cs_to_u, code), unit(expected_unit));
    std::string encoded;
    char32_t back = 0;
    if (codec->encode(c, encoded) && encoded.size() <= 4 && codec->decode(encoded, back) && back == c) {
      EXPECT_EQ(tlbtest::lookup(f, u_to_cs, expected_unit), encoded);
    }
    const auto vm = tlbtest::lookup(f, cs_to_v, code);
    ASSERT_TRUE(vm.has_value());
    EXPECT_EQ(tlbtest::lookup(f, v_to_u, tlbtest::vmbcs_code(*vm)), unit(expected_unit));
    const auto again = tlbtest::lookup(f, v_to_cs, tlbtest::vmbcs_code(*vm));
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(tlbtest::lookup(f, cs_to_u, [&] {
                uint32_t v = 0;
                for (unsigned char b : *again) v = (v << 8) | b;
                return v;
              }()),
              unit(expected_unit));
    ++checked;
  }
  EXPECT_GT(checked, 60u);
}

std::vector<uint16_t> table_sets() {
  std::vector<uint16_t> out;
  for (const Charset &cs : gw::tlbc::charsets())
    if (cs.source != gw::tlbc::Source::kBuiltIn) out.push_back(cs.csid);
  return out;
}

INSTANTIATE_TEST_SUITE_P(AllSets, SetTables, ::testing::ValuesIn(table_sets()),
                         [](const ::testing::TestParamInfo<uint16_t> &info) {
                           return "csid" + std::to_string(info.param);
                         });

// Where a Unicode character goes in VMBCS: ASCII as itself, else the first
// group that holds it, else the UCS-2 group.
TEST(VmbcsPivot, CharactersGoToTheFirstGroupThatHoldsThem) {
  const struct { uint16_t unit; std::string vmbcs; } cases[] = {
      {0x0041, "A"},
      {0x00E9, std::string("\x01\x82", 2)},      // cp850
      {0x03B1, std::string("\x02\xD6", 2)},      // cp851 alpha
      {0x05D0, std::string("\x03\xE0", 2)},      // cp1255 alef
      {0x0628, std::string("\x04\xC8", 2)},      // cp1256 beh
      {0x0416, std::string("\x05\xC6", 2)},      // cp1251 zhe
      {0x0151, std::string("\x06\x8B", 2)},      // cp852 o double acute
      {0x011F, std::string("\x08\xF0", 2)},      // cp1254 g breve
      {0x0E01, std::string("\x0B\xA1", 2)},      // cp874 ko kai
      {0x4E00, std::string("\x10\x88\xEA", 3)},  // cp932
      {0x4EEC, std::string("\x13\xC3\xC7", 3)},  // cp936, not in cp932
      {0xAC00, std::string("\x11\xB0\xA1", 3)},  // cp949
      {0x0001, std::string("\x14\x00\x01", 3)},  // controls are group bytes
      {0x0100, std::string("\x14\x01\x00", 3)},  // held by no group
      {0xFF61, std::string("\x14\xFF\x61", 3)},  // halfwidth: single byte in cp932
  };
  const auto &f = built_file();
  const auto pivot = f.translation(0, tlb::kCsidUnicode, tlb::kCsidVmbcs);
  ASSERT_TRUE(pivot);
  const size_t u_to_v = f.descriptor_from(*pivot, tlb::kCsidUnicode);
  const size_t v_to_u = f.descriptor_from(*pivot, tlb::kCsidVmbcs);
  for (const auto &c : cases) {
    EXPECT_EQ(tlbtest::lookup(f, u_to_v, c.unit), c.vmbcs) << std::hex << c.unit;
    EXPECT_EQ(tlbtest::lookup(f, v_to_u, tlbtest::vmbcs_code(c.vmbcs)), unit(c.unit)) << std::hex << c.unit;
  }
}

TEST(VmbcsPivot, EveryUnitRoundTrips) {
  const auto &f = built_file();
  const auto pivot = f.translation(0, tlb::kCsidUnicode, tlb::kCsidVmbcs);
  ASSERT_TRUE(pivot);
  const size_t u_to_v = f.descriptor_from(*pivot, tlb::kCsidUnicode);
  const size_t v_to_u = f.descriptor_from(*pivot, tlb::kCsidVmbcs);
  for (uint32_t u = 1; u <= 0xFFFF; ++u) {
    const auto v = tlbtest::lookup(f, u_to_v, u);
    ASSERT_TRUE(v && !v->empty()) << std::hex << u;
    ASSERT_EQ(tlbtest::lookup(f, v_to_u, tlbtest::vmbcs_code(*v)), unit(static_cast<uint16_t>(u))) << std::hex << u;
  }
}

TEST(VmbcsPivot, KanaWithSoundMarkIsOneCharacter) {
  const auto &f = built_file();
  const auto pivot = f.translation(0, tlb::kCsidUnicode, tlb::kCsidVmbcs);
  const auto sjis = f.translation(0, 18, tlb::kCsidUnicode);
  ASSERT_TRUE(pivot && sjis);
  // KA + combining voiced mark -> GA; halfwidth KA + halfwidth mark stays two bytes in cp932.
  EXPECT_EQ(tlbtest::lookup(f, f.descriptor_from(*pivot, tlb::kCsidUnicode), 0x30AB3099),
            std::string("\x10\x83\x4B", 3));
  EXPECT_EQ(tlbtest::lookup(f, f.descriptor_from(*sjis, tlb::kCsidUnicode), 0x304B309B),
            std::string("\x82\xAA", 2));
  EXPECT_EQ(tlbtest::lookup(f, f.descriptor_from(*sjis, tlb::kCsidUnicode), 0xFF76FF9E),
            std::string("\xB6\xDE", 2));
}

TEST(VmbcsPivot, VmbcsToVmbcsRewritesLoneDoubleGroupBytes) {
  const auto &f = built_file();
  const auto same = f.translation(1, tlb::kCsidVmbcs, tlb::kCsidVmbcs);
  ASSERT_TRUE(same);
  const size_t d = f.descriptor_from(*same, tlb::kCsidVmbcs);
  EXPECT_EQ(tlbtest::lookup(f, d, 0x0182), std::string("\x01\x82", 2));
  EXPECT_EQ(tlbtest::lookup(f, d, 0x1088EA), std::string("\x10\x88\xEA", 3));
  // Halfwidth katakana written without a group byte in a Japanese session.
  EXPECT_EQ(tlbtest::lookup(f, d, 0x10B6), std::string("\x14\xFF\x76", 3));
}

}  // namespace
