#include <benchmark/benchmark.h>

#include "core/connection.h"
#include "core/message.h"
#include "gwapi.h"

namespace {

// A type mismatch with a field name and two type names: three tokens and
// three optional groups.
void BM_ComposeWithArguments(benchmark::State &state) {
    GWSTREAM field{};
    GWStreamSet(&field, GWSTREAMFMT_VMBCS, "ORDER_NUMBER", 12);
    gw::Report report;
    report.code = 12546;
    report.texts[0] = &field;
    report.args[0] = GWTYPE_TEXT;
    report.args[1] = static_cast<GWINT>(GWSTREAMFMT_BLOB);
    GWSTREAM out{};
    for (auto _ : state) {
        gw::message_compose(report, &out);
        benchmark::DoNotOptimize(out.buffer);
    }
    GWStreamFreeBuffer(&out);
    GWStreamFreeBuffer(&field);
}
BENCHMARK(BM_ComposeWithArguments);

// The full line of a connector report: template, connector, method with
// sub-code and the back end's own message and number.
void BM_ComposeConnectorReport(benchmark::State &state) {
    gw::Connection connection;
    GWStreamSet(&connection.name, GWSTREAMFMT_VMBCS, "erp", 3);
    GWSTREAM metadata{};
    GWStreamSet(&metadata, GWSTREAMFMT_VMBCS, "F4311", 5);
    GWSTREAM external{};
    GWStreamSet(&external, GWSTREAMFMT_VMBCS, "table not found", 15);
    gw::Report report;
    report.code = 12545;
    report.connection = &connection;
    report.method = 17;
    report.methodSubCode = 3;
    report.texts[0] = &metadata;
    report.externalText = &external;
    report.externalCode = 70000;
    GWSTREAM out{};
    for (auto _ : state) {
        gw::message_compose(report, &out);
        benchmark::DoNotOptimize(out.buffer);
    }
    GWStreamFreeBuffer(&out);
    GWStreamFreeBuffer(&external);
    GWStreamFreeBuffer(&metadata);
    GWStreamFreeBuffer(&connection.name);
}
BENCHMARK(BM_ComposeConnectorReport);

}  // namespace
