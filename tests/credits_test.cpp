// The release texts and the page credit as the show does: the names come from
// the show's own texts, and each of its credit lines must be in the nfo,
// file_id.diz, the Linux README.txt and the page's footer in English.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "demo/timeline.h"
#include "platform/core/charset.h"
#include "test_support.h"

namespace {

std::string Utf8(std::string_view cp437) {
  std::string out;
  for (char c : cp437) platform::AppendCp437AsUtf8(static_cast<uint8_t>(c), out);
  return out;
}

// A committed text with its box drawing, dotted leaders and tags reduced to
// single spaces, so that a phrase can be looked for across the layout.
std::string Plain(std::string_view text) {
  std::string out;
  bool in_tag = false;
  std::string_view rest = text;
  while (!rest.empty()) {
    const std::string_view before = rest;
    const char32_t c = platform::TakeCodePoint(rest);
    if (c == U'<') in_tag = true;
    const bool space =
        in_tag || c == U' ' || c == U'\n' || c == U'\r' || c == U'·' || c == U'.' || (c >= 0x2500 && c <= 0x259F);
    if (c == U'>') in_tag = false;
    if (space) {
      if (!out.empty() && out.back() != ' ') out += ' ';
    } else {
      out += before.substr(0, before.size() - rest.size());
    }
  }
  return out;
}

// What the show says, in the show's order, and its English form.
struct Credits {
  std::string group, maker, party;
  std::vector<std::string> English() const {
    return {group + " presents", "code, music, graphics: " + maker, "made for " + party};
  }
};

Credits ShowCredits() {
  const std::vector<std::string_view> texts = demo::ShowTexts();
  Credits credits;
  // The show ends on the group's name, the same name its logo opens with.
  credits.group = Utf8(texts.front());
  const auto text = [&texts](std::string_view wanted) { return std::find(texts.begin(), texts.end(), wanted); };
  if (const auto by = text("koodi, musiikki, grafiikka:"); by != texts.end() && by + 1 != texts.end()) {
    credits.maker = Utf8(*(by + 1));
  }
  if (const auto demo =
          std::find_if(texts.begin(), texts.end(), [](std::string_view t) { return t.ends_with(" demo"); });
      demo != texts.end()) {
    credits.party = Utf8(demo->substr(0, demo->size() - 5));
  }
  EXPECT_NE(text("esitt\x84\x84"), texts.end()) << "the show no longer says who presents it";
  return credits;
}

std::string Committed(const char* relative) {
  EXPECT_TRUE(test_support::CommittedFile(relative));
  const std::vector<uint8_t> bytes = test_support::ReadFile(std::string(VEXILUNE_SOURCE_DIR) + "/" + relative);
  return {bytes.begin(), bytes.end()};
}

// The footer element of the page, tags and all.
std::string Footer(const std::string& html) {
  const size_t start = html.find("<footer");
  const size_t end = html.find("</footer>", start);
  return start == std::string::npos || end == std::string::npos ? std::string{} : html.substr(start, end - start);
}

TEST(Credits, TheShowNamesItsGroupMakerAndParty) {
  const Credits credits = ShowCredits();
  EXPECT_EQ(credits.group, "kravent");
  EXPECT_EQ(credits.maker, "tarnok");
  EXPECT_EQ(credits.party, "vorta∩99");
}

TEST(Credits, ReleaseTextsAndPageFooterSayWhatTheShowSays) {
  const Credits credits = ShowCredits();
  struct Case {
    const char* name;
    std::string text;
  };
  const std::vector<Case> cases{
      {"docs/release/vexilune.nfo.txt", Committed("docs/release/vexilune.nfo.txt")},
      {"docs/release/file_id.diz.txt", Committed("docs/release/file_id.diz.txt")},
      {"docs/release/README.txt", Committed("docs/release/README.txt")},
      {"the page's footer", Footer(Committed("platform/web/page/index.html"))},
  };
  for (const Case& c : cases) {
    ASSERT_FALSE(c.text.empty()) << c.name;
    const std::string plain = Plain(c.text);
    for (const std::string& line : credits.English()) {
      EXPECT_NE(plain.find(line), std::string::npos) << c.name << " lacks \"" << line << "\"";
    }
    // The group presents; it is not credited with the work.
    for (const char* wrong : {"code by", "music by", "art by", "graphics by", "credited"}) {
      EXPECT_EQ(plain.find(wrong), std::string::npos) << c.name << " says \"" << wrong << "\"";
    }
  }
}

// The release ships the nfo and file_id.diz in code page 437: every character
// of their sources must have a code there.
TEST(Credits, ReleaseTextsAreCodePage437) {
  for (const char* relative : {"docs/release/vexilune.nfo.txt", "docs/release/file_id.diz.txt"}) {
    const std::string text = Committed(relative);
    std::string_view rest = text;
    while (!rest.empty()) {
      const char32_t c = platform::TakeCodePoint(rest);
      if (c == U'\n') continue;
      EXPECT_NE(platform::Cp437FromCodePoint(c), 0) << relative << ": U+" << std::hex << static_cast<uint32_t>(c);
    }
  }
}

}  // namespace
