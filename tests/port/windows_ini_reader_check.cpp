// The INI reader the Windows build uses in place of inih (whose source the
// archive does not serve for the cross build) must read the settings file
// exactly as inih does on Linux: each text of the table gives the same
// (section, name, value) calls from both.
#include <gtest/gtest.h>
#include <ini.h>

#include <string>
#include <tuple>
#include <vector>

#include "port/ini_text.h"

namespace {

using Calls = std::vector<std::tuple<std::string, std::string, std::string>>;

int Record(void *user, const char *section, const char *name, const char *value) {
  static_cast<Calls *>(user)->emplace_back(section, name, value);
  return 1;
}

Calls ByInih(const std::string &text) {
  Calls calls;
  ini_parse_string(text.substr(0, text.find('\0')).c_str(), &Record, &calls);
  return calls;
}

Calls ByWindowsReader(const std::string &text) {
  Calls calls;
  rw::ParseIniText(text, [&](const char *section, const char *name, const char *value) {
    calls.emplace_back(section, name, value);
  });
  return calls;
}

TEST(WindowsIniReader, ReadsEveryTextAsInihDoes) {
  const std::string longValue(300, 'v');
  const std::vector<std::string> texts = {
      "",
      "[usb]\nname=path\n",
      "\xEF\xBB\xBF[usb]\r\nname = path \r\n",
      "; comment\n# comment\n[a]\nx:1\n[b]\nx=2\n",
      "  [ spaced ]  \n  key  =  value with spaces  \n",
      "[s]\nk=v ; inline comment\nk2=v;not a comment\n",
      "[s]\nno value line\n=empty name\nk=\n",
      "[unclosed\nk=v\n[s]\nk=v\n",
      "[s]\nk=first\n  continued\n",
      "[s]\nk=" + longValue + "\nafter=1\n",
      "[s]\nk=v\0hidden=1\n" + std::string(1, '\0'),
      "[s]\nk=v",
      "[s]\n\n\nk=v\n[]\nempty=section\n",
      "[a ;b]\nk=v\n[" + std::string(60, 's') + "]\nk=v\n",
      "[s]\nname ;comment=v\nk:v=w\n",
      "[s]\n" + std::string(60, 'n') + "=v\n  more ; trailing\n",
      "[s]\n\xEF\xBB\xBFk=v\n",
  };
  for (const std::string &text : texts)
    EXPECT_EQ(ByWindowsReader(text), ByInih(text)) << "text: " << text;
}

TEST(WindowsIniReader, LineLimitIsInihs) { EXPECT_EQ(rw::IniLineLimit(), static_cast<size_t>(ini_max_line) - 3); }

}  // namespace
