// The new shop's files. The configuration keeps one field per line where the
// sysop will edit, and an unused slot's fields on one line.
#include <string>

#include "doorkit/screen/ansi_codes.h"
#include "tools/new_shop.h"

namespace vendaric {

namespace {

// Builds the starter files of a new shop in memory and returns them as pairs of name and content;
// nothing is written to disk here. NewShopFiles puts the list together, taking the configuration
// and the T-shirt picture from helpers of their own and the short texts straight from Lines. The
// configuration refers to the other files by path, so a file renamed in one place must be renamed
// in the other. Each line of text is closed with this CR LF pair.
constexpr char kEnd[] = "\r\n";

// The last entry gets a line end too, so blocks can be appended to one another without a
// separator. An empty entry gives a blank line.
std::string Lines(std::initializer_list<std::string> lines) {
  std::string text;
  for (const std::string& line : lines) text += line + kEnd;
  return text;
}

std::string Repeat(const std::string& line, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += line + kEnd;
  return text;
}

std::string Configuration() {
  std::string cfg = Lines({"\"\"", "AUTO", "10", "AUTO",
                           "My First Shop",
                           "First edition",
                           "----- Departments: name / switch (1 = off) -----",
                           "Books & Manuals", "0",
                           "Gifts & Shirts", "0"});
  // Two named departments and eight unused ones make the ten slots A to J. Switch 1 keeps the
  // unused ones off.
  cfg += Repeat("\"\", 1", 8);
  cfg += Lines({"----- Items of department A: Books & Manuals (name / file / switch: 1 = off) -----",
                "The Sysop's Handbook", "items/handbook.txt", "0",
                "Modem Tuning Guide", "items/modem-guide.txt", "0"});
  // Two items and eight unused slots make ten for department A. An item added above must lower
  // this count by one to keep the total.
  cfg += Repeat("\"\", \"\", 1", 8);
  cfg += Lines({"----- Items of department B: Gifts & Shirts -----",
                "Shop T-Shirt", "items/t-shirt.ans", "0",
                "Coffee Mug", "items/mug.txt", "0"});
  cfg += Repeat("\"\", \"\", 1", 8);
  // C to J are eight letters, matching the eight unused departments above. None has a named item,
  // so all ten slots are written as unused.
  for (char d = 'C'; d <= 'J'; ++d) {
    // The std::string comes first so that d is appended as a character; added to the bare literal,
    // it would only move a pointer.
    cfg += std::string("----- Items of department ") + d + ": unused -----" + kEnd;
    cfg += Repeat("\"\", \"\", 1", 10);
  }
  cfg += Lines({"----- Ordering: introduction file / closing file / order log / switch (1 = off) -----",
                "order-intro.txt", "order-thanks.txt", "orders.log", "0",
                "----- Order form questions: prompt / answer type -----",
                "Your full name:", "101",
                "Daytime telephone number:", "104",
                "\"Shipping address (street, city, ZIP):\"", "70",
                "What would you like to order?", "101",
                "Card number:", "107",
                "Card expiry date:", "105"});
  return cfg;
}

// A T-shirt in the PC's block characters, coloured with the kit's ANSI codes.
std::string TShirtPicture() {
  const std::string plain = GraphicRendition({0});
  // The reset goes before the clear because terminals fill erased cells with the current
  // background.
  std::string art = plain + ClearAll() + GraphicRendition({1, 36}) + "  Shop T-Shirt" + plain + kEnd + kEnd;
  const char* rows[] = {
      "    \xDB\xDB\xDB\xDB\xDB\xDB\xDC      \xDC\xDB\xDB\xDB\xDB\xDB\xDB",
      "  \xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDF\xDF\xDF\xDF\xDF\xDF\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB",
      "  \xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB",
      "      \xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB",
      "      \xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB",
      "      \xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB",
  };
  // Each row sets its own colour and resets it before the line end, so no colour runs into the
  // next line.
  for (const char* row : rows) art += GraphicRendition({1, 34}) + row + plain + kEnd;
  art += kEnd;
  art += GraphicRendition({1, 37}) + "  100% cotton, sizes S to XXL, with the shop's name on the back." + plain + kEnd;
  art += GraphicRendition({1, 33}) + "  $12.00" + plain + kEnd;
  return art;
}

}  // namespace

// The order log is named in the configuration but is not among these files.
std::vector<ShopFile> NewShopFiles() {
  return {
      {"vendaric.cfg", Configuration()},
      {"order-intro.txt", Lines({"Ordering", "",
                                 "Answer a few questions and your order is sent to the sysop.",
                                 "You can still cancel it at the end."})},
      {"order-thanks.txt", Lines({"Thank you for your order!", "",
                                  "The sysop will confirm it by mail within a few days."})},
      {"items/handbook.txt", Lines({"The Sysop's Handbook", "",
                                    "Running a board from the first caller to the hundredth node.",
                                    "320 pages, paperback.  $24.95"})},
      {"items/modem-guide.txt", Lines({"Modem Tuning Guide", "",
                                       "Init strings, S-registers and the cure for dropped carriers.",
                                       "96 pages, spiral bound.  $9.95"})},
      {"items/t-shirt.ans", TShirtPicture()},
      {"items/mug.txt", Lines({"Coffee Mug", "", "Holds a whole night of sysop work.  $6.50"})},
  };
}

}  // namespace vendaric
