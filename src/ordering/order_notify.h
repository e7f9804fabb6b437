// The sysop's notification of a stored order: the record handed, as the JSON
// object `vendaric orders --json` prints for it, to the program the sysop
// named (--notify, or NOTIFY= in the head), started detached so that the
// caller never waits for it.
#pragma once

#include <string>
#include <vector>

#include "doorkit/options/kit_options.h"
#include "ordering/record_reader.h"

namespace vendaric {

/// For a record whose bytes (as the file holds them, from its rule line on)
/// have just been written to `stored_in` and forced to disk: starts the
/// notification program with the record on its standard input. Nothing
/// happens without a program, or for a record other than a saved order unless
/// the sysop asked for every record. `side_file` says the record went to a
/// node's side file instead of the log; the JSON then names that file. Never
/// fails and never touches the record: a program that cannot be started is
/// reported on standard error and in the activity log.
void NotifyRecordStored(const Notification& notify, const std::string& record_bytes,
                        const std::string& stored_in, bool side_file = false);

/// The entries added to the program's environment: VENDARIC_NODE,
/// VENDARIC_ORDER_LOG (the file that holds the record), VENDARIC_RECORD (how
/// it ended: saved, aborted, call ended) and VENDARIC_CARDS (masked or whole).
std::vector<std::string> NotifyEnvironment(const Notification& notify, RecordEnd end,
                                           const std::string& stored_in);

/// The record's first line in the file: the line of the last place that
/// holds the record's bytes whole, 0 when none does (the file was moved aside
/// or cut meanwhile) or the file cannot be read. Read in pieces, so a log of
/// any size is never held whole.
std::size_t RecordLineInFile(const std::string& path, const std::string& record_bytes);

}  // namespace vendaric
