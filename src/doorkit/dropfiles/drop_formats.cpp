// The table of drop formats: one row a format, read by the folder search, the
// reading of a file's name, ParseDropFile and FormatName alike.
#include <cstddef>

#include "doorkit/base/ascii.h"
#include "doorkit/dropfiles/drop_file.h"
#include "doorkit/dropfiles/drop_parse.h"

namespace vendaric {

namespace {

using namespace drop_parse;

/// A text format's parser as a row holds it: the bytes cut into lines.
template <CallerRecord (*Parse)(const DropLines&)>
CallerRecord FromLines(std::string_view contents, std::string_view /*companion*/) {
  return Parse(DropLines(contents));
}

/// The DORINFOx.DEF names a board writes for a node, most specific first;
/// DORINFO1.DEF last, since some boards write it for every node.
std::vector<std::string> DorInfoNames(int node) {
  std::vector<std::string> names;
  auto add = [&names](char x) {
    std::string upper = std::string("DORINFO") + x + ".DEF";
    names.push_back(upper);
    names.push_back(AsciiLower(upper));
  };
  if (node >= 2 && node <= 9) add(static_cast<char>('0' + node));
  if (node >= 10 && node <= 35) add(static_cast<char>('A' + node - 10));
  if (node == 10) names.push_back("DORINFO0.DEF");  // enigma
  if (node >= 11 && node <= 36) {
    names.push_back(std::string("DORINFO") + static_cast<char>('a' + node - 11) + ".DEF");
  }
  add('1');
  return names;
}

/// DORINFOx.DEF for any letter or digit x (case-insensitive), and the node
/// its x gives: a digit is its node, except enigma's 0 for node 10; an
/// upper-case letter counts on from A = 10 (hex for Synchronet, A..Z for
/// others). Writers disagree on lower-case letters (enigma's a = 11,
/// Synchronet's lower-case hex a = 10), so those give 0.
std::optional<int> DorInfoNode(std::string_view name) {
  if (name.size() != 12 || !EqualsIgnoringAsciiCase(name.substr(0, 7), "DORINFO") ||
      !IsAsciiLetterOrDigit(name[7]) || !EqualsIgnoringAsciiCase(name.substr(8), ".DEF")) {
    return std::nullopt;
  }
  const char x = name[7];
  if (x == '0') return 10;
  if (x >= '1' && x <= '9') return x - '0';
  if (x >= 'A' && x <= 'Z') return 10 + (x - 'A');
  return 0;
}

using F = DropFormat;

// Row i is DropFormat i; both run in the folder's search order. The case
// order of a pair is the order the folder is probed in.
constexpr DropFormatRow kFormats[] = {
    {F::Door32Sys, "DOOR32.SYS", {"door32.sys", "DOOR32.SYS"}, nullptr, nullptr, {}, FromLines<ParseDoor32Sys>},
    {F::DoorSys, "DOOR.SYS", {"DOOR.SYS", "door.sys"}, nullptr, nullptr, {}, FromLines<ParseDoorSys>},
    {F::DorInfo, "DORINFOn.DEF", {}, DorInfoNames, DorInfoNode, {}, FromLines<ParseDorInfo>},
    {F::PcBoardSys, "PCBOARD.SYS", {"PCBOARD.SYS", "pcboard.sys"}, nullptr, nullptr, {"USERS.SYS", "users.sys"},
     ParsePcBoardSys},
    {F::SfDoors, "SFDOORS.DAT", {"SFDOORS.DAT", "sfdoors.dat"}, nullptr, nullptr, {}, FromLines<ParseSfDoors>},
    {F::CallInfo, "CALLINFO.BBS", {"CALLINFO.BBS", "callinfo.bbs"}, nullptr, nullptr, {}, FromLines<ParseCallInfo>},
    {F::ChainTxt, "CHAIN.TXT", {"CHAIN.TXT", "chain.txt"}, nullptr, nullptr, {}, FromLines<ParseChainTxt>},
};

constexpr bool RowsInFormatOrder() {
  for (std::size_t i = 0; i < std::size(kFormats); ++i) {
    if (static_cast<std::size_t>(kFormats[i].format) != i) return false;
  }
  return true;
}
static_assert(RowsInFormatOrder(), "row i of the drop formats must be DropFormat i");

}  // namespace

std::span<const DropFormatRow> DropFormats() { return kFormats; }

const DropFormatRow& DropFormatOf(DropFormat format) { return kFormats[static_cast<std::size_t>(format)]; }

std::string_view FormatName(DropFormat format) { return DropFormatOf(format).name; }

}  // namespace vendaric
