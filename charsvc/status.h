// Status codes inside the library: the public ones, and the results of the
// shared-memory protocol that never leave it.
#pragma once

#include <cstdint>

#include "xstxt.h"

namespace xs {

using Status = XSTXTSTATUS;

constexpr Status kOk = xskTXTOk;
constexpr Status kArgument = xskTXTErrArgument;
constexpr Status kFileNotFound = xskTXTErrFileNotFound;
constexpr Status kNotFound = xskTXTErrNotFound;
constexpr Status kBadTable = xskTXTErrBadTable;
constexpr Status kCorruptTable = xskTXTErrCorruptTable;
constexpr Status kNoTable = xskTXTErrNoTable;
constexpr Status kNoMemory = xskTXTErrNoMemory;
constexpr Status kNullRecord = xskTXTErrNullRecord;
constexpr Status kTableVersion = xskTXTErrTableVersion;
constexpr Status kTableMinor = xskTXTWarnTableMinor;
constexpr Status kUnmap = xskTXTErrUnmap;
constexpr Status kMutexCreate = xskTXTErrMutexCreate;
constexpr Status kMutex = xskTXTErrMutex;
constexpr Status kSealed = xskTXTErrSessionSealed;
// A conversion module on a table of a class that cannot carry one.
constexpr Status kModuleOnWrongClass = 1;
// A VMBCS session whose optimization group has no native character set.
constexpr Status kNoNativeGroup = 65535;

// Internal results of the registry protocol.
constexpr Status kSlotUntried = 1843;
constexpr Status kMappingMissing = 1844;
constexpr Status kMappingOtherFile = 1845;
constexpr Status kMappingCreated = 1846;

}  // namespace xs
