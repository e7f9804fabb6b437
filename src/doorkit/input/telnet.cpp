// Telnet command stripping, option answers and 255 escaping.
#include "doorkit/input/telnet.h"

namespace vendaric {

namespace {

constexpr std::uint8_t kIac = 255;
constexpr std::uint8_t kDont = 254;
constexpr std::uint8_t kDo = 253;
constexpr std::uint8_t kWont = 252;
constexpr std::uint8_t kWill = 251;
constexpr std::uint8_t kSb = 250;
constexpr std::uint8_t kSe = 240;
/// The lowest command byte in use (EOF of the end-of-record and line-mode
/// extensions); in Board mode a 255 before a lower byte is the caller's data.
constexpr std::uint8_t kLowestCommand = 236;

constexpr std::uint8_t kOptBinary = 0;
constexpr std::uint8_t kOptEcho = 1;
constexpr std::uint8_t kOptSuppressGoAhead = 3;

bool WeAgreeToPerform(std::uint8_t option) {
  return option == kOptBinary || option == kOptEcho || option == kOptSuppressGoAhead;
}

bool WeAgreeTheyPerform(std::uint8_t option) {
  return option == kOptBinary || option == kOptSuppressGoAhead;
}

}  // namespace

TelnetFilter::TelnetFilter(TelnetMode mode) : mode_(mode) {
  if (mode_ == TelnetMode::Raw) {
    for (std::uint8_t option : {kOptEcho, kOptSuppressGoAhead}) {
      ours_[option] = Option::WantYes;
      Reply(kWill, option);
    }
  }
}

// A byte-level state machine: one case a state of the telnet stream, kept in
// one switch (and so longer than a step) so that every state and every way
// out of it reads in one place.
std::string TelnetFilter::Input(std::string_view bytes) {
  std::string data;
  data.reserve(bytes.size());
  for (char c : bytes) {
    const auto byte = static_cast<std::uint8_t>(c);
    switch (state_) {
      case State::Data:
        if (byte == kIac) {
          state_ = State::Command;
        } else {
          data.push_back(c);
        }
        break;
      case State::Command:
        state_ = State::Data;
        if (byte == kIac) {
          data.push_back(c);
        } else if (byte >= kWill) {
          verb_ = byte;
          state_ = State::Option;
        } else if (byte == kSb) {
          state_ = State::Subnegotiation;
        } else if (byte < kLowestCommand && mode_ == TelnetMode::Board) {
          // The board decoded telnet: this 255 was a key, and so is the byte after it.
          data.push_back(static_cast<char>(kIac));
          data.push_back(c);
        }
        // Any other two-byte command (NOP, GA, AYT, a stray SE...) is dropped.
        break;
      case State::Option:
        state_ = State::Data;
        if (mode_ == TelnetMode::Raw) HandleOption(verb_, byte);
        break;
      case State::Subnegotiation:
        // The contents (window size, terminal type...) are not used.
        if (byte == kIac) state_ = State::SubnegotiationCommand;
        break;
      case State::SubnegotiationCommand:
        if (byte == kIac) {
          state_ = State::Subnegotiation;  // an escaped 255 inside the subnegotiation
        } else if (byte == kSe) {
          state_ = State::Data;
        } else if (byte >= kWill) {
          // An unterminated subnegotiation followed by a new command: the
          // subnegotiation ends there rather than swallowing the caller's keys.
          verb_ = byte;
          state_ = State::Option;
        } else if (byte == kSb) {
          state_ = State::Subnegotiation;
        } else {
          state_ = State::Data;
        }
        break;
    }
  }
  return data;
}

void TelnetFilter::HandleOption(std::uint8_t verb, std::uint8_t option) {
  // Answer only a change of state, never a confirmation of the state already
  // held, so that two sides cannot answer each other for ever.
  switch (verb) {
    case kDo:
      if (ours_[option] == Option::WantYes) {
        ours_[option] = Option::Yes;  // the answer to our own offer
      } else if (ours_[option] == Option::No) {
        if (WeAgreeToPerform(option)) {
          ours_[option] = Option::Yes;
          Reply(kWill, option);
        } else {
          Reply(kWont, option);
        }
      }
      break;
    case kDont:
      if (ours_[option] == Option::WantYes) {
        ours_[option] = Option::No;  // our offer refused
      } else if (ours_[option] == Option::Yes) {
        ours_[option] = Option::No;
        Reply(kWont, option);
      }
      break;
    case kWill:
      if (theirs_[option] == Option::No) {
        if (WeAgreeTheyPerform(option)) {
          theirs_[option] = Option::Yes;
          Reply(kDo, option);
        } else {
          Reply(kDont, option);
        }
      }
      break;
    case kWont:
      if (theirs_[option] == Option::Yes) {
        theirs_[option] = Option::No;
        Reply(kDont, option);
      }
      break;
  }
}

void TelnetFilter::Reply(std::uint8_t verb, std::uint8_t option) {
  replies_.push_back(static_cast<char>(kIac));
  replies_.push_back(static_cast<char>(verb));
  replies_.push_back(static_cast<char>(option));
}

std::string TelnetFilter::TakeReplies() {
  std::string out;
  out.swap(replies_);
  return out;
}

std::string TelnetFilter::EncodeOutput(std::string_view bytes) const {
  std::string out;
  out.reserve(bytes.size());
  for (char c : bytes) {
    out.push_back(c);
    if (mode_ == TelnetMode::Raw && static_cast<std::uint8_t>(c) == kIac) out.push_back(c);
  }
  return out;
}

}  // namespace vendaric
