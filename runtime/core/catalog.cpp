// The message catalog.  One sorted table, searched by binary search; a text
// may carry the composer's tokens ([[GW...]]) and "%s" places.
#include "core/catalog.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace gw {
namespace {

// Turns a status or message number into its text. The table is constant data whose order and text
// lengths are checked while compiling, so the lookup can use a binary search without validating
// anything at run time. catalog_text does the search and hands back a view into the table, or
// nothing when the number has no entry. GWLibraryLoadString wraps it for C callers, copying the
// text into their buffer, cut to fit and terminated. Tokens and %s places pass through both
// unexpanded; filling them in is left to the caller.
struct CatalogEntry {
    // Being 16 bits wide, this rejects a larger number at build time, because brace initialisation
    // does not allow a constant to be narrowed. It is also why the lookup can turn away anything
    // above 0xFFFF at once.
    uint16_t number;
    // Refers to a string literal, which lives as long as the program, so views returned from the
    // table never dangle and nobody has to free them.
    std::string_view text;
};

// A new entry must go in its numeric place, not at the end of the section it seems to belong to.
// The composer words are found by arithmetic, so their numbers cannot be moved freely: method 9
// gives 1280 + 9 = 1289, "Execute", and data type 6 gives 1408 + 6 = 1414, "Text". Data types
// start at 0, so 1408 itself has an entry, whereas 1280, 1344 and 1376 have none. Gaps are allowed
// anywhere and simply read as unknown numbers.
constexpr CatalogEntry kCatalog[] = {
    // General and platform layer.
    {0, "No Error"},
    {257, "Vesko Connector program failure - contact Vesko support"},
    {258, "Unable to allocate memory"},
    {513, "Cannot create thread"},
    {514, "Cannot wait on thread"},
    {515, "Cannot kill thread"},
    {516, "Cannot execute program"},
    {517, "Cannot execute program - no terminal type defined"},
    {518, "Cannot wait on process"},
    {519, "Cannot kill process"},
    {520, "Cannot create pipe"},
    {521, "Cannot write to pipe"},
    {522, "Cannot read from pipe"},
    {523, "Cannot destroy pipe"},
    {524, "Cannot sleep"},
    {525, "Cannot create shared memory"},
    {526, "Shared memory already exists"},
    {527, "Cannot destroy shared memory"},
    {528, "Invalid File list context"},
    {529, "Platform library initialization failure"},
    {530, "Cannot read system environment variable"},
    {531, "Cannot write system environment variable"},
    {532, "Unable to load international format information"},
    {533, "Unable to load timezone information"},
    {534, "Missing key value in initialization file"},
    {535, "Unable to read or update initialization file"},
    {536, "Cannot access initialization file"},
    {537, "Cannot create temporary initialization file"},
    {538, "Unable to read or update system registry"},
    {539, "Missing key value in system registry"},
    {540, "Invalid configuration value in initialization file"},
    {541, "The Directory specified in the initialization file is not valid"},
    {542, "Cannot create mutex"},
    {543, "Cannot open mutex"},
    {546, "Cannot initialize critical section"},
    {547, "Cannot create event"},
    {548, "Cannot open event"},
    {549, "Cannot create read/write lock"},
    {550, "Cannot open read/write lock"},
    {551, "Cannot open shared memory"},
    {552, "Cannot open file"},
    // Control store manager and activities.
    {779, "Internal control store manager error - incorrect API argument structure"},
    {782, "Unable to communicate with QAR control store manager"},
    {783, "Communication with QAR control store manager failed"},
    {793, "The administrator document is missing the required field"},
    {797, "The activity document does not exist"},
    {798, "The activity document is missing the required field"},
    {799, "The connection document does not exist"},
    {800, "The connection document is missing the required field"},
    {825, "QAR client configuration detected - Server execution not permited"},
    {837, "gw_rorez port not defined in SERVICES file"},
    {838, "Win Sock function: WSAStartup() failed"},
    {842, "Unable to create or operate on ROREZ Mutex"},
    {1025, "Activity initialization failed"},
    {1224, "Static activity properties cannot be used with unnamed or dynamic activities"},
    {1226, "Timeout while running synchronous activities"},
    // Composer words: method names (1280 + method), action names (1344 + action),
    // object type names (1376 + type), data type names (1408 + type) and
    // binary format names (1440 + format without its binary bit).
    {1281, "Identify"},
    {1282, "Launch"},
    {1283, "Initialize"},
    {1284, "Terminate"},
    {1285, "GetProperty"},
    {1286, "SetProperty"},
    {1287, "Connect"},
    {1288, "Disconnect"},
    {1289, "Execute"},
    {1290, "Select"},
    {1291, "Call"},
    {1292, "Fetch"},
    {1293, "Insert"},
    {1294, "Update"},
    {1295, "Remove"},
    {1296, "Action"},
    {1297, "Catalog"},
    {1298, "Create"},
    {1299, "Drop"},
    {1345, "Reset"},
    {1346, "Truncate"},
    {1347, "Commit"},
    {1348, "Rollback"},
    {1349, "Clear"},
    {1377, "Server"},
    {1378, "Database"},
    {1379, "Metadata"},
    {1380, "Procedure"},
    {1381, "Index"},
    {1382, "Field"},
    {1383, "Parameter"},
    {1408, "Invalid"},
    {1409, "Integer"},
    {1410, "Float"},
    {1411, "Currency"},
    {1412, "Numeric"},
    {1413, "Datetime"},
    {1414, "Text"},
    {1415, "Binary"},
    {1416, "Fieldlist"},
    {1417, "Connection"},
    {1441, "Binary (Blob)"},
    {1442, "Binary (Composite)"},
    {1443, "Binary (Text List)"},
    {1444, "Binary (Number List)"},
    {1445, "Binary (Datetime List)"},
    // Composition templates.
    {1473, "Connector '%s'"},
    {1474, "Method -%s-"},
    {1475, "Method -%s [%s]-"},
    {1476, "  -- %s    (%s)"},
    {1477, "  (%s)"},
    {1478, "Error: "},
    {1479, "|"},
    {1480, ",  "},
    // Connector and activity libraries, data definition events.
    {1537, "An invalid Activity ID was supplied"},
    {1538, "An invalid Activity definition was encountered"},
    {1539, "Cannot load Activity GWX Library[[GWX]] '[[GWS1]]'"},
    {1540, "Invalid Activity GWX Library[[GWX]] '[[GWS1]]'"},
    {1541, "Incorrect activity version"},
    {1542, "Activity terminated by request"},
    {1543, "Activity terminated due to timeout"},
    {1544, "Cannot find Connector[[GWX]] '[[GWS1]]'"},
    {1545, "An invalid Connector definition was encountered"},
    {1546, "Vesko Connector system has not been initialized"},
    {1636, "Created [[GWO1]][[GWX(]] '[[GWS1]]'[[GWX)]]"},
    {1637, "Dropped [[GWO1]][[GWX(]] '[[GWS1]]'[[GWX)]]"},
    {1638, "Removed all records from metadata[[GWX]] '[[GWS1]]'"},
    {4148, "Activity Ended With An Error"},
    // Interface errors.
    {12289, "Requested functionality is not available"},
    {12290, "The last data value has been retrieved"},
    {12291, "Cannot locate list element"},
    {12292, "Invalid List direction"},
    {12293, "Invalid conversion"},
    {12294, "This operation requires a valid text list"},
    {12295, "This operation requires a valid number list"},
    {12296, "This operation requires a valid datetime list"},
    {12297, "All index values are one-based - an index of zero is not valid"},
    {12298, "This operation requires a non-zero count"},
    {12299, "All offset values are one-based - an offset of zero is not valid"},
    {12300, "This operation requires a non-zero Stream Format"},
    {12301, "A NULL buffer was provided when one was required"},
    {12302, "A return parameter is required, but none was provided"},
    {12303, "A fixed-length stream requires a non-zero length"},
    {12304, "The supplied flags are invalid, possibly due to a conflict"},
    {12305, "Text translation failure"},
    {12306, "A NULL field name was provided"},
    {12307, "Invalid fieldlist"},
    {12308, "Invalid connection"},
    {12309, "This operation cannot be performed on a fieldlist with no fields"},
    {12310, "This operation cannot be performed on a name-only fieldlist"},
    {12311, "Native text format override supplied is not a valid stream format indicator"},
    {12312, "An invalid fieldlist record index was encountered"},
    {12313, "Request to transfer more records than allocated in fieldlist"},
    {12315, "The data fieldlist in a merge cannot be a name-only fieldlist"},
    {12316, "This operation requires an active result set"},
    {12317, "This operation requires an active writeback result set"},
    {12318, "Writeback operation record counts must be one"},
    {12319, "Text translation subsystem initialization failure"},
    {12321, "The Vesko Connector Session must be initialized before performing any operation"},
    {12322, "Incorrect connector version"},
    {12323, "This operation requires a connection to a Connector"},
    {12324, "This operation cannot be performed when there is a valid connection to a Connector"},
    {12325, "External error"},
    {12326, "The sub-connector of a metaconnector can only be set once"},
    {12327, "No translation tables are available for the character set"},
    {12328, "This operation requires an active scrollable result set"},
    {12329, "This operation requires a non-binary Stream Format"},
    {12330, "Asynchronous operation is still active"},
    {12331, "Text translation library could not be located"},
    {12332, "Text translation required operations could not be loaded"},
    {12333, "At least one key field is required for this operation, but none were provided"},
    {12334, "The number of elements in the name lists must be the same"},
    {12335, "Data from an asynchronous operation is not yet available"},
    {12336, "This connection has been dropped"},
    {12337, "This operation requires an accurate record count"},
    // Metadata, property and library errors.
    {12545, "Metadata object [[GWX(]]'[[GWS1]]' [[GWX)]]does not exist"},
    {12546, "Type mismatch[[GWX(]] for field '[[GWS1]]'[[GWX)]][[GWX(]]; Connector: [[GWT1]][[GWX)]][[GWX(]], External: [[GWT2]][[GWX)]]"},
    {12547, "Duplicate object[[GWX]] '[[GWS1]]'"},
    {12548, "Field count mismatch[[GWX]]; Connector: [[GWI1]], External: [[GWI2]]"},
    {12549, "Key count mismatch[[GWX]]; List #1: [[GWI1]], List #2: [[GWI2]]"},
    {12550, "Timestamp field [[GWX(]]'[[GWS1]]' [[GWX)]]must be type Datetime[[GWX(]]; Actual: [[GWT1]][[GWX)]]"},
    {12551, "Type mismatch for field [[GWX(]]'[[GWS1]]' [[GWX)]]used in this context[[GWX(]]; Expected: [[GWT1]][[GWX(]], Actual: [[GWT2]][[GWX)]][[GWX)]]"},
    {12552, "Field mapping failed due to a missing field[[GWX]] '[[GWS1]]'"},
    {12553, "No value supplied for required property[[GWX]] '[[GWP1]]'"},
    {12554, "Conflicting values for properties[[GWX]] '[[GWP1]]' and '[[GWP2]]'"},
    {12555, "Invalid property[[GWX]] '[[GWP1]]'"},
    {12556, "Invalid property value[[GWX]] for property '[[GWP1]]'"},
    {12557, "The text format provided[[GWX(]] '[[GWS1]]'[[GWX)]] is not a valid Vesko Connector character set indicator"},
    {12558, "Cannot change the value of read-only property[[GWX]] '[[GWP1]]'"},
    {12559, "Cannot load Connector GWX Library[[GWX]] '[[GWS1]]'"},
    {12560, "Invalid Connector GWX Library[[GWX]] '[[GWS1]]'"},
    {12561, "Metadata [[GWX(]]'[[GWS1]]' [[GWX)]]does not match the result set data"},
    // Data value errors.
    {12801, "Data overflow[[GWX]] in field '[[GWS1]]'"},
    {12802, "Data precision loss[[GWX]] in field '[[GWS1]]'"},
    {12803, "Invalid integer value[[GWX]] in field '[[GWS1]]'"},
    {12804, "Invalid float value[[GWX]] in field '[[GWS1]]'"},
    {12805, "Invalid currency value[[GWX]] in field '[[GWS1]]'"},
    {12806, "Invalid numeric value[[GWX]] in field '[[GWS1]]'"},
    {12807, "Invalid datetime value[[GWX]] in field '[[GWS1]]'"},
    {12808, "Invalid stream value[[GWX]] in field '[[GWS1]]'"},
    {12809, "Invalid field[[GWX]] '[[GWS1]]'"},
    {12810, "Invalid data type[[GWX]] for field '[[GWS1]]'"},
    {12811, "Invalid key field[[GWX]] '[[GWS1]]'"},
    {12812, "Duplicate key field[[GWX]] '[[GWS1]]'"},
    {12813, "Invalid timestamp field[[GWX]] '[[GWS1]]'"},
    {12814, "Field name [[GWX(]]'[[GWS1]]' [[GWX)]]is not valid in this context"},
    {12815, "Unsupported virtual field[[GWX]] '[[GWS1]]'"},
    {12816, "Invalid data value for virtual field[[GWX]] '[[GWS1]]'"},
    {12817, "Invalid order field[[GWX]] '[[GWS1]]'"},
    // External errors and events.
    {13057, "External event"},
    {13058, "Connector is single-threaded"},
    {13059, "Unsupported Connector character set[[GWX(]] '[[GWS1]]'[[GWX)]]; using native character set"},
    {13060, "Trace Statement: <[[GWS1]]>"},
    {13061, "The connection has been reestablished"},
};

// Compares each entry with the one before it, which is why the index starts at 1. Using >= rejects
// duplicates as well as reversals: 543 followed by 546 passes, while a second 546 would fail.
constexpr bool catalog_is_sorted() {
    for (size_t i = 1; i < std::size(kCatalog); ++i)
        if (kCatalog[i - 1].number >= kCatalog[i].number) return false;
    return true;
}
// std::lower_bound gives meaningful results only on ordered data. Without this check a misplaced
// entry would still compile, and some lookups would then miss texts that are in the table.
static_assert(catalog_is_sorted(), "catalog numbers must be strictly ascending");

// Measures each text as stored, without a terminator and with its tokens still in place. A text of
// exactly kCatalogTextMax characters passes. The check therefore says nothing about the length
// after a token such as [[GWS1]] has been replaced by a name.
constexpr bool catalog_texts_fit() {
    for (const CatalogEntry &e : kCatalog)
        if (e.text.size() > kCatalogTextMax) return false;
    return true;
}
// The limit tested is kCatalogTextMax, while the 512 in the message is plain wording; if the
// constant changes, the message has to be changed by hand.
static_assert(catalog_texts_fit(), "catalog texts must fit a 512-byte buffer");

}  // namespace

// An empty optional means the number has no entry, which differs from finding a text: number 0 is
// a real entry and yields "No Error". The view is not a copy, and its length should be taken from
// size().
std::optional<std::string_view> catalog_text(uint32_t number) {
    // No entry can match a wider number, so the search is skipped. The high bits are not stripped:
    // 0x10003301 gives nothing here, although its low half, 13057, has a text.
    if (number > 0xFFFF) return std::nullopt;
    const CatalogEntry *end = std::end(kCatalog);
    // Finds the first entry whose number is not below the one requested, in about eight
    // comparisons for a table of this size. The comparator takes an entry on the left and a bare
    // number on the right, so no dummy CatalogEntry has to be built for the search.
    const CatalogEntry *e = std::lower_bound(
        std::begin(kCatalog), end, number,
        [](const CatalogEntry &entry, uint32_t n) { return entry.number < n; });
    // lower_bound returns a position even when there is no match, so the number must be compared
    // again. 544 lands on the entry for 546 and is refused; 13062 runs past the last entry and
    // gives end. The end test has to come first, because end must not be dereferenced.
    if (e == end || e->number != number) return std::nullopt;
    return e->text;
}

}  // namespace gw

extern "C" {

// Numbers above 0xFFFF name no text: message numbers are 16 bits wide.
GWAPI uint32_t GWLibraryLoadString(uint32_t number, char *buffer, uint32_t size) {
    // With no room for even a terminator nothing is written. Ruling out a size of 0 here also
    // keeps size - 1 below from wrapping round to 0xFFFFFFFF.
    if (!buffer || size == 0) return 0;
    // Done before the lookup so that an unknown number still leaves the caller with a valid empty
    // string instead of whatever the buffer held.
    buffer[0] = '\0';
    const std::optional<std::string_view> text = gw::catalog_text(number);
    // A result of 0 does not single out an unknown number: a null buffer, a size of 0 and a size
    // of 1, which has room for the terminator alone, give it too.
    if (!text) return 0;
    // Keeps one byte back for the terminator. Number 0 with a size of 5 gives min(8, 4) = 4, so
    // the buffer receives "No E" and a terminator. The explicit size_t is there because the two
    // arguments can have different integer types, which std::min would not deduce.
    const size_t n = std::min<size_t>(text->size(), size - 1);
    std::memcpy(buffer, text->data(), n);
    // memcpy copies only the n characters counted, so the terminator is added separately; n is at
    // most size - 1, which keeps this write inside the buffer.
    buffer[n] = '\0';
    // Reports the characters copied, not the full length of the text. A result of size - 1 can
    // mean an exact fit or a cut text, so a caller who must tell them apart needs a larger buffer.
    // The cast loses nothing, since n is below the 32-bit size.
    return static_cast<uint32_t>(n);
}

}  // extern "C"
