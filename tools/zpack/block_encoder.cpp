// The block encoder.
//
// 1. A match finder keeps a binary tree of earlier positions per 3-byte hash
//    (newer positions above older ones, ordered by the bytes that follow) and
//    an exact 2-byte chain for the nearest 2-byte match; for every position
//    it records the matches of growing length at the nearest distance that
//    reaches each length.
// 2. An optimal parser prices every token the stream offers (plain literal,
//    zero byte, near copy, short match, repeat match, long match, raw run) in
//    bits and finds the cheapest path through the input by dynamic
//    programming, carrying the last match distance along each best path so
//    that repeat matches are priced, and the literal mode (8-bit, or 7-bit
//    above one of a few bases) so that mode switches are priced.
// 3. The parse is run for a few stream settings (offset width, the 7-bit
//    literal bases) and the smallest block wins.
#include "tools/zpack/block_encoder.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <limits>

#include "pack/block_decoder.h"
#include "pack/block_format.h"

namespace {

constexpr uint32_t kNiceLength = 256;  // a match this long is taken as found
// Match lengths up to this are all priced; beyond it only the longest length
// of each gamma code length, and the match's full length.
constexpr uint32_t kPricedLengths = 16;
constexpr int kMaxTreeSteps = 256;     // tree nodes visited per byte searched
constexpr int kSkippedTreeSteps = 16;  // and per byte inside a long match
constexpr uint32_t kMaxHashBits = 16;
constexpr uint32_t kRawGroup = kRawRunBytes;
constexpr uint32_t kNoPosition = 0xFFFFFFFFu;
constexpr int kPaths = 2;               // paths kept per parse state, by last distance
constexpr size_t kMaxLiteralBases = 8;  // 7-bit literal bases one block may use

// Cost in bits of each token's fixed part.
constexpr uint32_t kOneByteTokenBits =
    kThreeBitPrefixBits + kSmallCodeBits;  // zero byte, near copy
constexpr uint32_t kShortMatchBits = kThreeBitPrefixBits + kShortDistanceBits + kShortLengthBits;
constexpr uint32_t kEightBitLiteralBits = kLiteralPrefixBits + kEightBitLiteralWidth;
constexpr uint32_t kSevenBitLiteralBits = kLiteralPrefixBits + kSevenBitLiteralWidth;
// 001 0000 and the bit that tells a raw run from a literal-mode switch.
constexpr uint32_t kRawRunPrefixBits = kOneByteTokenBits + 1;
constexpr uint32_t kToEightBitLiteralsBits = kRawRunPrefixBits + 1;
constexpr uint32_t kToSevenBitLiteralsBits = kToEightBitLiteralsBits + kLiteralBaseBits;
// A group of a raw run: the prefix, 256 bytes and the bit that says whether
// another group follows (a group that continues a run has no prefix).
constexpr uint32_t kRawGroupBits = kRawRunPrefixBits + kRawRunBytes * 8 + 1;
// An offset-width switch: a short match's bits, then the width in 4 bits up
// to 15 and in 5 bits above.
constexpr uint32_t OffsetWidthSwitchBits(uint32_t offsetBits) {
  return kShortMatchBits + (offsetBits <= 15 ? 1 : 2) + kOffsetWidthExtraBits;
}

uint32_t gammaBits(uint64_t v) {
  return 2 * (std::bit_width(v) - 1);
}

uint32_t longMatchBits(uint64_t distance, uint64_t length, uint32_t offsetBits) {
  return kMatchPrefixBits + gammaBits((distance >> offsetBits) + kLongMatchGammaBase) + offsetBits +
         gammaBits(length - LongMatchBonus(distance));
}

uint32_t repeatMatchBits(uint64_t length) {
  return kMatchPrefixBits + gammaBits(kRepeatMatchGamma) + gammaBits(length);
}

// The length priced after length, for a match of at most longest bytes whose
// coded length is the length minus bonus.
uint64_t nextPricedLength(uint64_t length, uint32_t longest, uint32_t bonus) {
  if (length >= longest) return uint64_t{longest} + 1;
  if (length < kPricedLengths) return length + 1;
  // Coded lengths from 2^k to 2^(k+1) - 1 cost the same.
  const uint64_t coded = length - bonus;
  const uint64_t lastOfItsCost = (uint64_t{1} << std::bit_width(coded + 1)) - 1 + bonus;
  return std::min<uint64_t>(lastOfItsCost, longest);
}

uint32_t hash3(const uint8_t* p, uint32_t hashBits) {
  const uint32_t v = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                     static_cast<uint32_t>(p[2]) << 16;
  return (v * 2654435761u) >> (32 - hashBits);
}

uint32_t hash2(const uint8_t* p, uint32_t hashBits) {
  const uint32_t v = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8;
  return (v * 2246822519u) >> (32 - hashBits);
}

// Length of the common run of a and b, at most limit bytes.
uint32_t matchLength(const uint8_t* a, const uint8_t* b, uint32_t limit) {
  uint32_t length = 0;
  while (length + 8 <= limit) {
    uint64_t x, y;
    std::memcpy(&x, a + length, 8);
    std::memcpy(&y, b + length, 8);
    if (x != y) return length + static_cast<uint32_t>(std::countr_zero(x ^ y) / 8);
    length += 8;
  }
  while (length < limit && a[length] == b[length]) ++length;
  return length;
}

struct Match {
  uint32_t length;
  uint32_t distance;
};

// What the match finder learned about the input.
struct MatchTable {
  std::vector<uint32_t> first;  // matches of position i: [first[i], first[i + 1])
  std::vector<Match> matches;   // by position, lengths growing
  std::vector<uint8_t>
      nearDistance;  // nearest distance 1..kMaxNearDistance with the same byte, or 0
  std::vector<uint8_t> insideLongMatch;  // 1: covered by an earlier match of kNiceLength+
};

MatchTable findMatches(const uint8_t* data, uint32_t size) {
  MatchTable table;
  table.first.assign(size + 1, 0);
  table.nearDistance.assign(size, 0);
  table.insideLongMatch.assign(size, 0);
  table.matches.reserve(size);
  // Small inputs get small tables: setting them up would cost more than
  // the search.
  const uint32_t hashBits = std::clamp<uint32_t>(std::bit_width(size), 8, kMaxHashBits);
  std::vector<uint32_t> head3(size_t{1} << hashBits, kNoPosition);
  std::vector<uint32_t> head2(size_t{1} << hashBits, kNoPosition);
  std::vector<uint32_t> previous2(size, kNoPosition);
  // Binary trees of earlier positions, one per 3-byte hash: every position's
  // subtrees hold only older positions, ordered by the bytes that follow
  // them (children[2 i]: smaller, children[2 i + 1]: larger).
  std::vector<uint32_t> children(size_t{2} * size, kNoPosition);

  // Puts position i at the root of its tree. With report set, the matches
  // met on the way down are recorded (lengths growing, nearer first); the
  // longest length is returned.
  auto insert = [&](uint32_t i, bool report) -> uint32_t {
    if (i + 1 < size) {
      const uint32_t key = hash2(data + i, hashBits);
      previous2[i] = head2[key];
      head2[key] = i;
    }
    if (i + 2 >= size) return 1;
    const uint32_t key = hash3(data + i, hashBits);
    uint32_t candidate = head3[key];
    head3[key] = i;
    const uint8_t* current = data + i;
    const uint32_t limit = std::min(size - i, kNiceLength);
    uint32_t* smaller = &children[size_t{2} * i];
    uint32_t* larger = &children[size_t{2} * i + 1];
    uint32_t smallerLength = 0, largerLength = 0, best = 1;
    for (int steps = report ? kMaxTreeSteps : kSkippedTreeSteps;
         candidate != kNoPosition && steps > 0; --steps) {
      const uint8_t* other = data + candidate;
      uint32_t length = std::min(smallerLength, largerLength);
      length += matchLength(current + length, other + length, limit - length);
      if (length > best) {
        best = length;
        if (report) {
          uint32_t full = length;
          if (length == limit)
            full += matchLength(current + length, other + length, size - i - length);
          table.matches.push_back({full, i - candidate});
          best = full;
        }
      }
      uint32_t* pair = &children[size_t{2} * candidate];
      if (length == limit) {
        // Equal as far as the tree compares: the candidate's subtrees
        // become the new root's.
        *smaller = pair[0];
        *larger = pair[1];
        return best;
      }
      if (other[length] < current[length]) {
        *smaller = candidate;
        smaller = &pair[1];
        candidate = pair[1];
        smallerLength = length;
      } else {
        *larger = candidate;
        larger = &pair[0];
        candidate = pair[0];
        largerLength = length;
      }
    }
    *smaller = kNoPosition;
    *larger = kNoPosition;
    return best;
  };

  uint32_t skipUntil = 0;
  for (uint32_t i = 0; i < size; ++i) {
    table.first[i] = static_cast<uint32_t>(table.matches.size());
    for (uint32_t d = 1; d <= kMaxNearDistance && d <= i; ++d) {
      if (data[i - d] == data[i]) {
        table.nearDistance[i] = static_cast<uint8_t>(d);
        break;
      }
    }
    if (i < skipUntil) {
      table.insideLongMatch[i] = 1;
      insert(i, false);
      continue;
    }
    uint32_t nearest2 = kNoPosition;
    if (i + 1 < size) {
      uint32_t candidate = head2[hash2(data + i, hashBits)];
      for (int steps = 0;
           candidate != kNoPosition && i - candidate <= kMaxTwoByteLongMatchDistance && steps < 8;
           ++steps) {
        if (data[candidate] == data[i] && data[candidate + 1] == data[i + 1]) {
          nearest2 = candidate;
          break;
        }
        candidate = previous2[candidate];
      }
    }
    const size_t before = table.matches.size();
    const uint32_t best = insert(i, true);
    // A tree walk may meet a farther match before a nearer one of the same
    // or a longer length; only matches that are nearer than every longer
    // one are kept.
    {
      size_t kept = table.matches.size();
      uint32_t nearest = kNoPosition;
      for (size_t j = table.matches.size(); j-- > before;) {
        if (table.matches[j].distance < nearest) {
          nearest = table.matches[j].distance;
          table.matches[--kept] = table.matches[j];
        }
      }
      table.matches.erase(table.matches.begin() + static_cast<std::ptrdiff_t>(before),
                          table.matches.begin() + static_cast<std::ptrdiff_t>(kept));
    }
    // The nearest 2-byte match pays where it is nearer than every longer one:
    // as a short match up to 127 back, as a long match of 2 up to 638 back.
    if (nearest2 != kNoPosition && i - nearest2 <= kMaxTwoByteLongMatchDistance) {
      const uint32_t distance = i - nearest2;
      if (table.matches.size() == before || table.matches[before].distance > distance) {
        table.matches.insert(table.matches.begin() + static_cast<std::ptrdiff_t>(before),
                             {2, distance});
        if (table.matches.size() > before + 1 && table.matches[before + 1].length <= 2) {
          table.matches.erase(table.matches.begin() + static_cast<std::ptrdiff_t>(before) + 1);
        }
      }
    }
    if (best >= kNiceLength) skipUntil = i + best;
  }
  table.first[size] = static_cast<uint32_t>(table.matches.size());
  return table;
}

// Stream settings one parse is made for.
struct Settings {
  uint32_t offsetBits = kInitialOffsetBits;
  // Bases of the 7-bit literal modes the parse may switch to, besides 8-bit
  // literals; literal mode m > 0 is 7 bits above literalBases[m - 1].
  std::vector<uint8_t> literalBases;
};

enum TokenKind : uint8_t {
  kLiteral,
  kZeroByte,
  kNearCopy,
  kShortMatch,
  kRepeatMatch,
  kLongMatch,
  kRaw,
};

// Literal mode 0 is 8-bit literals; the others are 7-bit ones above a base.
constexpr uint8_t kEightBits = 0;

struct Token {
  TokenKind kind;
  uint8_t mode;  // the literal mode in force at this token
  uint32_t length;
  uint32_t distance;
};

bool fitsSevenBits(uint8_t byte, uint8_t base) {
  return static_cast<uint8_t>(byte - base) < (1u << kSevenBitLiteralWidth);
}

// The cheapest token sequence for the input under the given settings.
//
// Every position has a state per literal mode (8-bit literals, and one per
// 7-bit base of the settings; a literal may switch the mode before it, paying
// for the switch token), and every state keeps two paths: the cheapest, and
// the cheapest that arrives with a different last match distance. The second
// keeps a repeat match alive across a few literals where the cheapest path
// has moved on to another distance. Matches set their own distance, so they are expanded
// from the cheapest path only; tokens that keep the distance are expanded
// from both.
std::vector<Token> parse(const uint8_t* data, uint32_t size, const MatchTable& table,
                         const Settings& settings) {
  constexpr uint64_t kUnreached = std::numeric_limits<uint64_t>::max();
  struct Path {
    uint64_t cost = kUnreached;
    uint32_t lastOffset = 1;
    Token arrival{};
    uint8_t parentMode = 0;  // the state and path the arrival came from
    uint8_t parentPath = 0;
  };
  const int modes = 1 + static_cast<int>(settings.literalBases.size());
  // Paths of position p, mode m: kPaths of them from (p * modes + m) * kPaths.
  std::vector<Path> paths((static_cast<size_t>(size) + 1) * modes * kPaths);
  auto pathsOf = [&paths, modes](size_t position, int mode) {
    return &paths[(position * modes + mode) * kPaths];
  };

  auto offer = [](Path* state, uint64_t cost, uint32_t lastOffset, const Token& arrival,
                  uint8_t parentMode, uint8_t parentPath) {
    int slot = kPaths - 1;
    for (int j = 0; j < kPaths; ++j) {
      if (state[j].cost != kUnreached && state[j].lastOffset == lastOffset) {
        slot = j;
        break;
      }
    }
    if (cost >= state[slot].cost) return;
    state[slot] = Path{cost, lastOffset, arrival, parentMode, parentPath};
    for (; slot > 0 && state[slot].cost < state[slot - 1].cost; --slot) {
      std::swap(state[slot], state[slot - 1]);
    }
  };

  // The switch before the first literal is priced at the start.
  offer(pathsOf(0, kEightBits), kToEightBitLiteralsBits, 1, Token{}, 0, 0);
  for (int m = 1; m < modes; ++m) {
    offer(pathsOf(0, m), kToSevenBitLiteralsBits, 1, Token{}, static_cast<uint8_t>(m), 0);
  }

  for (uint32_t i = 0; i < size; ++i) {
    // Literal modes matter only at literals, so a state that costs at least
    // as much as the cheapest one plus the switch into its mode leads
    // nowhere the cheapest one cannot reach as cheaply: it is not expanded.
    uint64_t cheapest = kUnreached;
    for (int m = 0; m < modes; ++m) cheapest = std::min(cheapest, pathsOf(i, m)[0].cost);
    for (int m = 0; m < modes; ++m) {
      const uint8_t mode = static_cast<uint8_t>(m);
      const uint64_t dominated =
          cheapest + (m == kEightBits ? kToEightBitLiteralsBits : kToSevenBitLiteralsBits);
      for (uint8_t k = 0; k < kPaths; ++k) {
        const Path from = pathsOf(i, mode)[k];
        if (from.cost == kUnreached || from.cost >= dominated) continue;
        auto relax = [&](uint32_t length, uint64_t bits, TokenKind kind, uint32_t distance,
                         uint32_t newOffset, uint8_t toMode) {
          offer(pathsOf(size_t{i} + length, toMode), from.cost + bits, newOffset,
                Token{kind, toMode, length, distance}, mode, k);
        };

        const uint32_t offset = from.lastOffset;
        const uint8_t byte = data[i];
        if (byte == 0) {
          relax(1, kOneByteTokenBits, kZeroByte, 0, offset, mode);
        } else if (table.nearDistance[i]) {
          relax(1, kOneByteTokenBits, kNearCopy, table.nearDistance[i], offset, mode);
        } else {
          const uint64_t toEight =
              kEightBitLiteralBits + (mode == kEightBits ? 0 : kToEightBitLiteralsBits);
          relax(1, toEight, kLiteral, 0, offset, kEightBits);
          for (int to = 1; to < modes; ++to) {
            if (!fitsSevenBits(byte, settings.literalBases[to - 1])) continue;
            const uint64_t toSeven =
                kSevenBitLiteralBits + (mode == to ? 0 : kToSevenBitLiteralsBits);
            relax(1, toSeven, kLiteral, 0, offset, static_cast<uint8_t>(to));
          }
        }
        if (i + kRawGroup <= size) {
          // A group right after another one continues its run: no prefix.
          const uint64_t bits = kRawGroupBits - (from.arrival.kind == kRaw ? kRawRunPrefixBits : 0);
          relax(kRawGroup, bits, kRaw, 0, offset, mode);
        }
        if (table.insideLongMatch[i]) continue;

        if (offset <= i) {
          const uint32_t repeatLength =
              matchLength(data + i, data + i - offset, std::min(size - i, kNiceLength));
          for (uint64_t length = 2; length <= repeatLength;
               length = nextPricedLength(length, repeatLength, 0)) {
            relax(length, repeatMatchBits(length), kRepeatMatch, offset, offset, mode);
          }
        }
        if (k > 0) continue;
        uint32_t shorter = 1;
        for (uint32_t j = table.first[i]; j < table.first[i + 1]; ++j) {
          const Match match = table.matches[j];
          const uint32_t bonus = LongMatchBonus(match.distance);
          const uint32_t first = match.length >= kNiceLength ? match.length : shorter + 1;
          for (uint64_t length = std::max(first, 2u); length <= match.length;
               length = nextPricedLength(length, match.length, bonus)) {
            if (match.distance <= kMaxShortDistance &&
                length < kShortMinLength + (1u << kShortLengthBits)) {
              relax(length, kShortMatchBits, kShortMatch, match.distance, match.distance, mode);
            } else if (length >= bonus + 2) {
              relax(length, longMatchBits(match.distance, length, settings.offsetBits), kLongMatch,
                    match.distance, match.distance, mode);
            }
          }
          shorter = match.length;
        }
      }
    }
  }

  int mode = kEightBits;
  for (int m = 1; m < modes; ++m) {
    if (pathsOf(size, m)[0].cost < pathsOf(size, mode)[0].cost) mode = m;
  }
  size_t position = size;
  uint8_t k = 0;
  std::vector<Token> tokens;
  while (position > 0) {
    const Path& path = pathsOf(position, mode)[k];
    tokens.push_back(path.arrival);
    position -= path.arrival.length;
    mode = path.parentMode;
    k = path.parentPath;
  }
  std::reverse(tokens.begin(), tokens.end());
  return tokens;
}

// Writes bits most significant first into 32-bit little-endian words.
class BitWriter {
 public:
  explicit BitWriter(std::vector<uint8_t>& out) : out_(out) {}

  void put(uint32_t value, uint32_t count) {
    pending_ = pending_ << count | value;
    pendingCount_ += count;
    if (pendingCount_ >= 32) {
      pendingCount_ -= 32;
      word(static_cast<uint32_t>(pending_ >> pendingCount_));
      pending_ &= (uint64_t{1} << pendingCount_) - 1;
    }
  }

  void gamma(uint64_t v) {
    for (int digit = std::bit_width(v) - 2; digit >= 0; --digit) {
      put(static_cast<uint32_t>(v >> digit) & 1, 1);
      put(digit > 0 ? 1 : 0, 1);
    }
  }

  void flush() {
    if (pendingCount_ > 0) word(static_cast<uint32_t>(pending_ << (32 - pendingCount_)));
    pending_ = 0;
    pendingCount_ = 0;
  }

 private:
  void word(uint32_t w) {
    const uint8_t bytes[4] = {static_cast<uint8_t>(w), static_cast<uint8_t>(w >> 8),
                              static_cast<uint8_t>(w >> 16), static_cast<uint8_t>(w >> 24)};
    out_.insert(out_.end(), bytes, bytes + 4);
  }

  std::vector<uint8_t>& out_;
  uint64_t pending_ = 0;
  uint32_t pendingCount_ = 0;
};

void putLiteralMode(BitWriter& writer, bool sevenBits, uint8_t base) {
  writer.put(kSmallPrefix, kThreeBitPrefixBits);
  writer.put(0, kSmallCodeBits);
  writer.put(0, 1);  // not a raw run
  writer.put(sevenBits ? 0 : 1, 1);
  if (sevenBits) writer.put(base, kLiteralBaseBits);
}

std::vector<uint8_t> emit(const uint8_t* data, uint32_t size, const std::vector<Token>& tokens,
                          const Settings& settings) {
  std::vector<uint8_t> block(kBlockHeaderSize);
  block[0] = kBlockMagic0;
  block[1] = kBlockMagic1;
  writeLe32(block.data() + kBlockSizeOffset, size);
  writeLe32(block.data() + kBlockCheckOffset, blockCheckValue(data, size));
  BitWriter writer(block);

  if (settings.offsetBits != kInitialOffsetBits) {
    // Distance 0 and n 1 or 2: the width follows in n + 3 bits.
    writer.put(kShortPrefix, kThreeBitPrefixBits);
    writer.put(0, kShortDistanceBits);
    const uint32_t n = settings.offsetBits <= 15 ? 1 : 2;
    writer.put(n, kShortLengthBits);
    writer.put(settings.offsetBits, n + kOffsetWidthExtraBits);
  }

  // The literal mode is switched lazily, right before a literal that needs
  // the other one.
  bool modeSet = false;
  uint8_t mode = kEightBits;

  uint32_t position = 0;
  for (size_t t = 0; t < tokens.size(); ++t) {
    const Token& token = tokens[t];
    switch (token.kind) {
      case kLiteral: {
        const uint8_t byte = data[position];
        if (!modeSet || mode != token.mode) {
          putLiteralMode(writer, token.mode != kEightBits,
                         token.mode != kEightBits ? settings.literalBases[token.mode - 1] : 0);
          modeSet = true;
          mode = token.mode;
        }
        writer.put(kLiteralPrefix, kLiteralPrefixBits);
        if (mode != kEightBits) {
          writer.put(static_cast<uint8_t>(byte - settings.literalBases[mode - 1]),
                     kSevenBitLiteralWidth);
        } else {
          writer.put(byte, kEightBitLiteralWidth);
        }
        break;
      }
      case kZeroByte:
        writer.put(kSmallPrefix, kThreeBitPrefixBits);
        writer.put(kZeroByteCode, kSmallCodeBits);
        break;
      case kNearCopy:
        writer.put(kSmallPrefix, kThreeBitPrefixBits);
        writer.put(token.distance + kNearCopyBias, kSmallCodeBits);
        break;
      case kShortMatch:
        writer.put(kShortPrefix, kThreeBitPrefixBits);
        writer.put(token.distance, kShortDistanceBits);
        writer.put(token.length - kShortMinLength, kShortLengthBits);
        break;
      case kRepeatMatch:
        writer.put(kMatchPrefix, kMatchPrefixBits);
        writer.gamma(kRepeatMatchGamma);
        writer.gamma(token.length);
        break;
      case kLongMatch:
        writer.put(kMatchPrefix, kMatchPrefixBits);
        writer.gamma((static_cast<uint64_t>(token.distance) >> settings.offsetBits) +
                     kLongMatchGammaBase);
        writer.put(token.distance & ((1u << settings.offsetBits) - 1), settings.offsetBits);
        writer.gamma(token.length - LongMatchBonus(token.distance));
        break;
      case kRaw: {
        if (t == 0 || tokens[t - 1].kind != kRaw) {
          writer.put(kSmallPrefix, kThreeBitPrefixBits);
          writer.put(0, kSmallCodeBits);
          writer.put(1, 1);  // a raw run
        }
        for (uint32_t k = 0; k < kRawGroup; ++k) writer.put(data[position + k], 8);
        writer.put(t + 1 < tokens.size() && tokens[t + 1].kind == kRaw ? 1 : 0, 1);
        break;
      }
    }
    position += token.length;
  }
  // End marker: prefix 000, distance 0, n 0.
  writer.put(0, kThreeBitPrefixBits + kShortDistanceBits + kShortLengthBits);
  writer.flush();
  return block;
}

// The offset width that prices the parse's long matches lowest, and the bits
// it saves on them against the width the parse was made for.
std::pair<uint32_t, uint64_t> bestOffsetBits(const std::vector<Token>& tokens, uint32_t current) {
  uint64_t bestCost = std::numeric_limits<uint64_t>::max(), currentCost = 0;
  uint32_t best = current;
  for (uint32_t offsetBits = 1; offsetBits <= 24; ++offsetBits) {
    uint64_t total = offsetBits == kInitialOffsetBits ? 0 : OffsetWidthSwitchBits(offsetBits);
    for (const Token& token : tokens) {
      if (token.kind == kLongMatch)
        total += longMatchBits(token.distance, token.length, offsetBits);
    }
    if (offsetBits == current) currentCost = total;
    if (total < bestCost) {
      bestCost = total;
      best = offsetBits;
    }
  }
  return {best, currentCost - bestCost};
}

// Bases for 7-bit literal modes, chosen from where the parse's plain
// literals (and raw bytes) lie: the input is cut into segments, each segment estimates for
// every base the bits 7-bit literals above it would save there (one per
// literal inside the window, less two per literal outside it for the
// switches they force), and bases are taken greedily, each adding the most
// to the sum over segments of the best saving any chosen base offers. The
// first base must add more than worthBits, each further one more than an
// eighth of it. Returns the bases and the estimated saving.
std::pair<std::vector<uint8_t>, uint64_t> chooseLiteralBases(const uint8_t* data,
                                                             const std::vector<Token>& tokens,
                                                             size_t maxBases, uint64_t worthBits) {
  constexpr uint64_t kSegmentBytes = 512;
  std::vector<std::array<uint32_t, 256>> histograms;
  uint64_t position = 0;
  for (const Token& token : tokens) {
    // Bytes sent raw would be literals if literals were cheaper.
    if (token.kind == kLiteral || token.kind == kRaw) {
      for (uint64_t k = position; k < position + token.length; ++k) {
        const size_t segment = k / kSegmentBytes;
        if (histograms.size() <= segment) {
          histograms.resize(segment + 1, std::array<uint32_t, 256>{});
        }
        ++histograms[segment][data[k]];
      }
    }
    position += token.length;
  }
  // saving[s][b]: the estimated saving in segment s of 7-bit literals above b.
  std::vector<std::array<int64_t, 256>> saving(histograms.size());
  for (size_t segment = 0; segment < histograms.size(); ++segment) {
    const std::array<uint32_t, 256>& histogram = histograms[segment];
    int64_t literals = 0, inWindow = 0;
    for (int b = 0; b < 256; ++b) literals += histogram[b];
    for (int b = 0; b < 128; ++b) inWindow += histogram[b];
    for (int base = 0; base < 256; ++base) {
      if (base > 0) {
        inWindow += histogram[(base + 127) & 255];
        inWindow -= histogram[base - 1];
      }
      saving[segment][base] = inWindow - 2 * (literals - inWindow);
    }
  }
  std::vector<int64_t> bestSoFar(histograms.size(), 0);
  std::vector<uint8_t> bases;
  uint64_t total = 0;
  while (bases.size() < maxBases) {
    int64_t bestGain = 0;
    int bestBase = -1;
    for (int base = 0; base < 256; ++base) {
      int64_t gain = 0;
      for (size_t segment = 0; segment < histograms.size(); ++segment) {
        gain += std::max<int64_t>(saving[segment][base] - bestSoFar[segment], 0);
      }
      if (gain > bestGain) {
        bestGain = gain;
        bestBase = base;
      }
    }
    const uint64_t worth = bases.empty() ? worthBits : worthBits / 8;
    if (bestBase < 0 || static_cast<uint64_t>(bestGain) <= worth) break;
    bases.push_back(static_cast<uint8_t>(bestBase));
    total += static_cast<uint64_t>(bestGain);
    for (size_t segment = 0; segment < histograms.size(); ++segment) {
      bestSoFar[segment] = std::max(bestSoFar[segment], saving[segment][bestBase]);
    }
  }
  return {bases, total};
}

}  // namespace

std::vector<uint8_t> encodeBlock(const uint8_t* data, size_t size) {
  const uint32_t n = static_cast<uint32_t>(size);
  const MatchTable table = findMatches(data, n);

  Settings settings;
  std::vector<Token> tokens = parse(data, n, table, settings);
  std::vector<uint8_t> best = emit(data, n, tokens, settings);

  // Each further parse is made only where the estimate promises a gain
  // worth its time (a few tenths of a percent of the block).
  const uint64_t worthBits = best.size() * 8 / 400 + 16;
  const auto [offsetBits, offsetGain] = bestOffsetBits(tokens, settings.offsetBits);
  if (offsetGain > worthBits) {
    Settings wider = settings;
    wider.offsetBits = offsetBits;
    std::vector<Token> candidate = parse(data, n, table, wider);
    std::vector<uint8_t> block = emit(data, n, candidate, wider);
    if (block.size() < best.size()) {
      best.swap(block);
      tokens.swap(candidate);
      settings = wider;
    }
  }

  const auto [bases, literalGain] = chooseLiteralBases(data, tokens, kMaxLiteralBases, worthBits);
  if (literalGain > worthBits) {
    Settings seven = settings;
    seven.literalBases = bases;
    const std::vector<Token> candidate = parse(data, n, table, seven);
    std::vector<uint8_t> block = emit(data, n, candidate, seven);
    if (block.size() < best.size()) best.swap(block);
  }
  return best;
}
