/*
 * Lays out table bodies as a fixed header, lookup descriptors and the chains made by
 * build_chain(). Each descriptor is written just before its chain is appended, so the current end
 * of the body is where that chain will start. The identity fields stay zero here, and
 * ImageBuilder::add() fills them in.
 */
#include "table_body.h"

#include <stdexcept>

#include "../tlb_format.h"

namespace gw {
namespace tlbc {

namespace {

void put_descriptor(std::vector<uint8_t> &body, size_t at, const Lookup &lookup,
                    size_t chain_at) {
  using namespace tlb;
  // The distance counts from the descriptor itself and is stored in 16 bits, so a chain must start
  // within 65535 bytes of it.
  const size_t distance = chain_at - at;
  if (distance > 0xFFFF) throw std::runtime_error("chain too far from its descriptor");
  body[at + desc::kOutputKind] = lookup.output_kind;
  body[at + desc::kAction] = lookup.action;
  wr16(&body[at + desc::kFirstRecord], static_cast<uint16_t>(distance));
}

void append(std::vector<uint8_t> &body, const std::vector<uint8_t> &chain) {
  body.insert(body.end(), chain.begin(), chain.end());
  while (body.size() % 4) body.push_back(0);
}

}  // namespace

std::vector<uint8_t> translation_body(const Lookup &forward, const Lookup &reverse,
                                      const TranslationOptions &options) {
  using namespace tlb;
  std::vector<uint8_t> body(th::kRecordSize, 0);
  body[th::kNoAsciiCopy] = options.flags;
  wr16(&body[th::kModule], options.module);
  wr16(&body[th::kModuleValue], options.module_value);

  put_descriptor(body, th::kForwardDescriptor, forward, body.size());
  append(body, build_chain(forward.map, forward.options));

  // The reverse descriptor sits right in front of its own chain, so its 16-bit distance stays
  // small however long the forward chain is. The header reaches it through a 32-bit offset from
  // the start of the body.
  const size_t reverse_at = body.size();
  body.resize(reverse_at + desc::kSize, 0);
  wr32(&body[th::kReverseDescriptor], static_cast<uint32_t>(reverse_at));
  put_descriptor(body, reverse_at, reverse, body.size());
  append(body, build_chain(reverse.map, reverse.options));
  return body;
}

std::vector<uint8_t> lookup_body(const Lookup &lookup) {
  using namespace tlb;
  std::vector<uint8_t> body(th::kRecordSize, 0);
  put_descriptor(body, th::kDescriptor, lookup, body.size());
  append(body, build_chain(lookup.map, lookup.options));
  return body;
}

std::vector<uint8_t> collation_body(const Lookup &lookup, const CollationHeader &header) {
  using namespace tlb;
  // The direct words begin inside the usual header span and run past it, so the body starts larger
  // and the chain follows the words.
  std::vector<uint8_t> body(th::kCollationWords + th::kCollationWordsSize, 0);
  for (size_t i = 0; i < header.compare.size(); ++i) body[th::kCompare + i] = header.compare[i];
  for (size_t i = 0; i < header.direct.size(); ++i)
    wr32(&body[th::kCollationWords + 4 * i], header.direct[i]);
  put_descriptor(body, th::kDescriptor, lookup, body.size());
  append(body, build_chain(lookup.map, lookup.options));
  return body;
}

}  // namespace tlbc
}  // namespace gw
