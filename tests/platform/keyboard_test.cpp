// The keyboard snapshot and the release flags of keyReleased.
#include <string>

#include "platform/layers.h"
#include "screen_fixture.h"

namespace {

using KeyboardTest = ScreenTest;

// Runs one frame per character: 'd' the key is down, 'u' it is up, each
// followed by one keyReleased call; returns what the calls gave, as '1'/'0'.
std::string releases(int code, const std::string& frames) {
  std::string result;
  for (char frame : frames) {
    headlessSetKey(code, frame == 'd');
    pollKeyboard();
    result += keyReleased(code) ? '1' : '0';
  }
  return result;
}

TEST_F(KeyboardTest, ReleasedOncePerPressWhenLetGo) {
  struct Case {
    const char* frames;
    const char* expected;
  };
  const Case cases[] = {
      {"uuu", "000"},       {"du", "01"},
      {"dddduu", "000010"},  // held: nothing until it is let go, then once
      {"dudu", "0101"},     {"ddudduu", "0010010"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frames);
    setUpKeyboard();
    EXPECT_EQ(releases(kKeySpace, c.frames), c.expected);
  }
  headlessSetKey(kKeySpace, false);
}

TEST_F(KeyboardTest, OnlyCallsSeeTheKey) {
  // Down and up again between two calls: no call saw it down, so no release.
  headlessSetKey(kKeyUp, true);
  pollKeyboard();
  headlessSetKey(kKeyUp, false);
  pollKeyboard();
  EXPECT_FALSE(keyReleased(kKeyUp));

  // A call that saw it down arms the flag; the release is reported at the
  // first later call, however many frames pass in between.
  headlessSetKey(kKeyUp, true);
  pollKeyboard();
  EXPECT_FALSE(keyReleased(kKeyUp));
  headlessSetKey(kKeyUp, false);
  for (int frame = 0; frame < 5; ++frame) pollKeyboard();
  EXPECT_FALSE(keyReleased(kKeyDown));  // another key's flag is its own
  EXPECT_TRUE(keyReleased(kKeyUp));
  EXPECT_FALSE(keyReleased(kKeyUp));
}

TEST_F(KeyboardTest, SnapshotChangesOnlyAtPoll) {
  headlessSetKey(kKeyLeft, true);
  EXPECT_FALSE(keyDown(kKeyLeft));
  pollKeyboard();
  EXPECT_TRUE(keyDown(kKeyLeft));
  headlessSetKey(kKeyLeft, false);
  EXPECT_TRUE(keyDown(kKeyLeft));
  pollKeyboard();
  EXPECT_FALSE(keyDown(kKeyLeft));

  for (int code : {-1, kKeyCount, 100000}) {
    headlessSetKey(code, true);
    pollKeyboard();
    EXPECT_FALSE(keyDown(code));
    EXPECT_FALSE(keyReleased(code));
  }
}

}  // namespace
