// Codec over glibc iconv, to and from UCS-4 (little-endian).
#include <errno.h>
#include <iconv.h>

#include <stdexcept>
#include <string>

#include "codec.h"

namespace gw {
namespace tlbc {

namespace {

// Holds one iconv descriptor for each direction as long as the object lives. A descriptor carries
// conversion state, so one object must not be used by two threads at once.
class IconvCodec : public Codec {
 public:
  explicit IconvCodec(const char *name)
      : to_ucs4_(iconv_open("UCS-4LE", name)),
        from_ucs4_(iconv_open(name, "UCS-4LE")) {
    if (to_ucs4_ == kInvalid || from_ucs4_ == kInvalid) {
      // Either descriptor may have opened alone, and the destructor does not run when a
      // constructor throws, so it is released here.
      close();
      throw std::runtime_error(std::string("iconv lacks ") + name);
    }
  }
  ~IconvCodec() override { close(); }

  bool decode(const std::string &bytes, char32_t &out) override {
    std::string ucs4;
    // Four bytes of UCS-4 are exactly one character; none or several are refused.
    if (!run(to_ucs4_, bytes, ucs4) || ucs4.size() != 4) return false;
    const auto *u = reinterpret_cast<const unsigned char *>(ucs4.data());
    out = static_cast<char32_t>(u[0] | (u[1] << 8) | (u[2] << 16) |
                                (static_cast<uint32_t>(u[3]) << 24));
    return true;
  }

  bool encode(char32_t c, std::string &out) override {
    std::string in(4, '\0');
    for (int i = 0; i < 4; ++i) in[i] = static_cast<char>((c >> (8 * i)) & 0xFF);
    return run(from_ucs4_, in, out) && !out.empty();
  }

 private:
  static inline const iconv_t kInvalid = reinterpret_cast<iconv_t>(-1);

  void close() {
    if (to_ucs4_ != kInvalid) iconv_close(to_ucs4_);
    if (from_ucs4_ != kInvalid) iconv_close(from_ucs4_);
    // Marking both as invalid makes a second call harmless.
    to_ucs4_ = from_ucs4_ = kInvalid;
  }

  // Converts all of `in`, flushing any character the converter holds back
  // (Vietnamese and Hebrew converters wait for combining marks).
  static bool run(iconv_t cd, const std::string &in, std::string &out) {
    // Returns the descriptor to its initial state, so that a failed or unfinished earlier call
    // cannot affect this one.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char buf[64];
    char *src = const_cast<char *>(in.data());
    size_t src_left = in.size();
    char *dst = buf;
    size_t dst_left = sizeof buf;
    // Only -1 is a failure; a positive result counts irreversible conversions, which pass here and
    // are left to the caller's round-trip check.
    if (iconv(cd, &src, &src_left, &dst, &dst_left) == static_cast<size_t>(-1))
      return false;
    if (src_left != 0) return false;
    // Without this flush a held-back character would be missing from the output.
    if (iconv(cd, nullptr, nullptr, &dst, &dst_left) == static_cast<size_t>(-1))
      return false;
    out.assign(buf, sizeof buf - dst_left);
    return true;
  }

  iconv_t to_ucs4_;
  iconv_t from_ucs4_;
};

}  // namespace

std::unique_ptr<Codec> open_iconv_codec(const char *name) {
  return std::make_unique<IconvCodec>(name);
}

}  // namespace tlbc
}  // namespace gw
