// Codec over an ICU converter, for the sets glibc iconv does not carry.
#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>

#include <stdexcept>
#include <string>

#include "codec.h"

namespace gw {
namespace tlbc {

namespace {

// Uses one ICU converter for both directions, resetting the direction concerned before each call.
class IcuCodec : public Codec {
 public:
  explicit IcuCodec(const char *name) {
    UErrorCode status = U_ZERO_ERROR;
    cnv_ = ucnv_open(name, &status);
    // An ambiguous alias is only a warning to ICU, which still opens a converter. It is refused
    // because the name could stand for a different mapping than the one meant.
    if (U_FAILURE(status) || status == U_AMBIGUOUS_ALIAS_WARNING) {
      if (cnv_) ucnv_close(cnv_);
      throw std::runtime_error(std::string("ICU lacks ") + name);
    }
    status = U_ZERO_ERROR;
    // By default ICU replaces what it cannot convert and reports success. The stop callbacks turn
    // such input into an error, so that no substitute characters enter the maps.
    ucnv_setToUCallBack(cnv_, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr,
                        nullptr, &status);
    ucnv_setFromUCallBack(cnv_, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr,
                          nullptr, &status);
  }
  ~IcuCodec() override { ucnv_close(cnv_); }

  bool decode(const std::string &bytes, char32_t &out) override {
    UChar buf[8];
    UErrorCode status = U_ZERO_ERROR;
    ucnv_resetToUnicode(cnv_);
    const int32_t n = ucnv_toUChars(cnv_, buf, 8, bytes.data(),
                                    static_cast<int32_t>(bytes.size()), &status);
    // The count is in UTF-16 units, so a character outside the BMP, which takes two, is refused
    // along with longer results.
    if (U_FAILURE(status) || n != 1) return false;
    out = buf[0];
    return true;
  }

  bool encode(char32_t c, std::string &out) override {
    // The cast to one UTF-16 unit would cut a larger value down to some other character.
    if (c > 0xFFFF) return false;
    const UChar src = static_cast<UChar>(c);
    char buf[16];
    UErrorCode status = U_ZERO_ERROR;
    ucnv_resetFromUnicode(cnv_);
    const int32_t n = ucnv_fromUChars(cnv_, buf, sizeof buf, &src, 1, &status);
    if (U_FAILURE(status) || n <= 0) return false;
    out.assign(buf, static_cast<size_t>(n));
    return true;
  }

 private:
  UConverter *cnv_ = nullptr;
};

}  // namespace

std::unique_ptr<Codec> open_icu_codec(const char *name) {
  return std::make_unique<IcuCodec>(name);
}

}  // namespace tlbc
}  // namespace gw
