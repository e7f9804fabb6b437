// The escape-sequence builders: ECMA-48 control sequences in the forms that
// ANSI-BBS terminals know, each the shortest of its kind, and the cheapest
// cursor move between two cells.
#include "doorkit/screen/ansi_codes.h"

#include <vector>

namespace vendaric {

namespace {

std::string Csi(const std::string& params, char final_byte) {
  return "\x1b[" + params + final_byte;
}

void ShortestInto(std::string& best, std::string candidate) {
  if (candidate.size() < best.size()) best = std::move(candidate);
}

std::string Relative(int n, char final_byte) {
  return Csi(n == 1 ? std::string() : std::to_string(n), final_byte);
}

// The parameters that set each attribute of `to` that differs from plain.
std::string FromPlain(Attribute to) {
  std::string params;
  auto add = [&params](const std::string& p) {
    if (!params.empty()) params += ';';
    params += p;
  };
  if (IsBright(to)) add("1");
  if (IsBlinking(to)) add("5");
  if (ForegroundOf(to) != ForegroundOf(kPlainAttribute))
    add("3" + std::to_string(AnsiColourIndex(ForegroundOf(to))));
  if (BackgroundOf(to) != 0) add("4" + std::to_string(AnsiColourIndex(BackgroundOf(to))));
  return params;
}

}  // namespace

std::string MoveTo(int row, int col) {
  if (col == 1) return Csi(row == 1 ? std::string() : std::to_string(row), 'H');
  return Csi(std::to_string(row) + ';' + std::to_string(col), 'H');
}

std::string CursorPosition(int row, int col) {
  return Csi(std::to_string(row) + ";" + std::to_string(col), 'H');
}

std::string GraphicRendition(const std::vector<int>& numbers) {
  std::string params;
  for (int n : numbers) {
    if (!params.empty()) params += ';';
    params += std::to_string(n);
  }
  return Csi(params, 'm');
}

std::string CursorPositionQuestion() { return Csi("6", 'n'); }

std::string CursorPositionReport(int row, int col) {
  return Csi(std::to_string(row) + ";" + std::to_string(col), 'R');
}

std::string CursorUp(int n) { return Relative(n, 'A'); }
std::string CursorDown(int n) { return Relative(n, 'B'); }
std::string CursorForward(int n) { return Relative(n, 'C'); }
std::string CursorBack(int n) { return Relative(n, 'D'); }

std::string Repeat(int n) { return Relative(n, 'b'); }

std::string ClearAll() { return "\x1b[H\x1b[2J"; }
std::string EraseToLineEnd() { return "\x1b[K"; }
std::string ResetAttributes() { return "\x1b[m"; }

std::string SetAttribute(Attribute to) {
  const std::string params = FromPlain(to);
  return params.empty() ? ResetAttributes() : Csi("0;" + params, 'm');
}

std::string ChangeAttribute(Attribute from, Attribute to) {
  if (from == to) return {};
  std::string params;
  auto add = [&params](const std::string& p) {
    if (!params.empty()) params += ';';
    params += p;
  };
  if (IsBright(from) != IsBright(to)) add(IsBright(to) ? "1" : "22");
  if (IsBlinking(from) != IsBlinking(to)) add(IsBlinking(to) ? "5" : "25");
  if (ForegroundOf(from) != ForegroundOf(to))
    add("3" + std::to_string(AnsiColourIndex(ForegroundOf(to))));
  if (BackgroundOf(from) != BackgroundOf(to))
    add("4" + std::to_string(AnsiColourIndex(BackgroundOf(to))));
  std::string changed = Csi(params, 'm');
  std::string reset = SetAttribute(to);
  // On a tie the reset wins: older terminals know 0 but not 22 or 25.
  return changed.size() < reset.size() ? changed : reset;
}

std::string SetColour(int kit_colour) { return SetAttribute(KitColourAttribute(kit_colour)); }

std::string SetScrollRegion(int top, int bottom) {
  return Csi(std::to_string(top) + ';' + std::to_string(bottom), 'r');
}

std::string ResetScrollRegion() { return "\x1b[r"; }

std::string CheapestMove(int from_row, int from_col, int to_row, int to_col) {
  const int dr = to_row - from_row;
  const int dc = to_col - from_col;
  // Cursor up and down keep the column, so the column change is the same
  // after either.
  std::vector<std::string> vertical;
  if (dr == 0) vertical.emplace_back();
  if (dr > 0) vertical.push_back(CursorDown(dr));
  if (dr < 0) vertical.push_back(CursorUp(-dr));
  std::vector<std::string> horizontal;
  if (dc == 0) horizontal.emplace_back();
  if (dc > 0) horizontal.push_back(CursorForward(dc));
  if (dc < 0) {
    horizontal.push_back(std::string(static_cast<std::size_t>(-dc), '\b'));
    horizontal.push_back(CursorBack(-dc));
    horizontal.push_back(to_col == 1 ? std::string("\r") : "\r" + CursorForward(to_col - 1));
  }
  std::string best = MoveTo(to_row, to_col);
  for (const auto& v : vertical) {
    for (const auto& h : horizontal) ShortestInto(best, v + h);
  }
  // Line feeds go down only from column 1: many boards send every LF as
  // CR LF, so what follows an LF must not depend on the column it left.
  if (dr > 0) {
    std::string down = from_col == 1 ? std::string() : std::string("\r");
    down.append(static_cast<std::size_t>(dr), '\n');
    if (to_col > 1) down += CursorForward(to_col - 1);
    ShortestInto(best, std::move(down));
  }
  return best;
}

}  // namespace vendaric
