/*
 * Passes failure reports to a replaceable hook held in an atomic pointer.
 */
#include "data/data_report.h"

#include <atomic>

namespace gw {
namespace {

std::atomic<DataReportHook> g_hook{nullptr};

}  // namespace

void data_set_report_hook(DataReportHook hook) { g_hook.store(hook, std::memory_order_release); }

GWSTATUS data_report(GWSTATUS code, GWINT arg1, GWINT arg2, const GWSTREAM *text1) {
    // One load serves both test and call, so concurrent clearing cannot yield null.
    if (DataReportHook hook = g_hook.load(std::memory_order_acquire)) hook(code, arg1, arg2, text1);
    return code;
}

}  // namespace gw
