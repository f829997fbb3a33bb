// Writing records: the operations insert, update and remove share the
// table selection, the call in windows, and the commit or rollback that
// ends a command.
#pragma once

#include <string>
#include <vector>

#include "records.h"
#include "shell.h"

namespace gwsh {

enum class WriteOp { Insert, Update, Remove };

// "inserted", "updated", "removed".
const char *write_verb(WriteOp op);

// Names the table the next operations work on (the Metadata property).
bool use_table(ShellState &s, const std::string &table);

// Records 1..count of the buffer in one call; `done` gets the connector's
// count.  Answers the runtime's status.
GWSTATUS write_window(ShellState &s, WriteOp op, const RecordBuffer &records, GWINT count,
                      GWINT &done);

// Ends a writing command: commits when it succeeded and autocommit is on,
// rolls back when it failed.  False when the commit fails.
bool end_write(ShellState &s, bool ok);

// insert / update / remove of the records of a CSV file.  `keys` names
// the key columns of an update; a remove takes every column as a key.
bool write_csv(ShellState &s, WriteOp op, const std::string &table, const std::string &path,
               const std::vector<std::string> &keys);

}  // namespace gwsh
