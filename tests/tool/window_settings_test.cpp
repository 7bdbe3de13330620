// The window's settings file: read once at start, written once on close;
// a file that cannot be used gives the defaults and is kept, not replaced.
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <optional>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include "flashdesk_fixture.h"

using namespace fdtest;

namespace {

// The parent folders are made first so a path inside a fresh config folder can be written; a
// failed open stops only this helper, because ASSERT_TRUE in a void function returns from that
// function and not from the calling test.
void WriteText(const QString &path, const QByteArray &text) {
  QDir().mkpath(QFileInfo(path).path());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(text);
}

// A file that cannot be opened reads as empty bytes, so a missing file fails the comparison
// instead of ending the test.
QByteArray ReadText(const QString &path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// These are the values the window shows when it has read no usable settings: the USB port, a start
// rate of 9600, an update rate of 115200 and no program path.
void ExpectDefaults(Widget &window) {
  EXPECT_TRUE(Control<QRadioButton>(window, "rbUsb")->isChecked());
  EXPECT_EQ(Control<QComboBox>(window, "cbxComStartBaudrate")->currentText(), "9600");
  EXPECT_EQ(Control<QComboBox>(window, "cbxComUpdateBaudrate")->currentText(), "115200");
  EXPECT_TRUE(Control<QLineEdit>(window, "lineEditProgram")->text().isEmpty());
}

}  // namespace

// In INI format QSettings reads a backslash inside a key as a subgroup separator, so
// "Com\\isChecked" under [Port] is the key /Port/Com/isChecked. The program path is given
// relative, and the window must show it exactly as written.
TEST_F(WindowSettings, ComCheckedAndARelativeFirmwarePathAreLoaded) {
  ConfigFolder config;
  WriteText(config.SettingsPath(),
            "[Port]\nCom\\isChecked=true\nNet\\isChecked=false\nUsb\\isChecked=false\n"
            "Com\\StartBaudrate=57600\nCom\\UpdateBaudrate=230400\n[Program]\nFileName=fw/app.bin\n");
  Widget window;
  EXPECT_TRUE(Control<QRadioButton>(window, "rbCom")->isChecked());
  EXPECT_FALSE(Control<QRadioButton>(window, "rbUsb")->isChecked());
  EXPECT_EQ(Control<QComboBox>(window, "cbxComStartBaudrate")->currentText(), "57600");
  EXPECT_EQ(Control<QComboBox>(window, "cbxComUpdateBaudrate")->currentText(), "230400");
  EXPECT_EQ(Control<QLineEdit>(window, "lineEditProgram")->text(), "fw/app.bin");
  // An empty info label means loading succeeded; a failed load writes "Settings not loaded" there.
  EXPECT_TRUE(Control<QLabel>(window, "labelInfo")->text().isEmpty());
}

TEST_F(WindowSettings, ClosingSavesWhatTheNextStartShows) {
  ConfigFolder config;
  {
    // The window lives only inside this block, so its settings are written when it closes, before
    // the file is read back.
    Widget window;
    Control<QRadioButton>(window, "rbNet")->setChecked(true);
    Control<QComboBox>(window, "cbxComStartBaudrate")->setCurrentText("19200");
    Control<QComboBox>(window, "cbxComUpdateBaudrate")->setCurrentText("1500000");
    Control<QLineEdit>(window, "lineEditProgram")->setText("../fw/printer v2.bin");
    // The typed network address checks that the address is left out of the saved file, as the
    // assertion after the save shows.
    Control<QComboBox>(window, "cbxNetAddress")->setEditText("127.0.0.9");
    window.close();
  }
  // The file is read with QSettings directly, so this checks the keys on disk and does not depend
  // on the window's own loading code.
  QSettings saved(config.SettingsPath(), QSettings::IniFormat);
  EXPECT_TRUE(saved.value("/Port/Net/isChecked").toBool());
  EXPECT_FALSE(saved.value("/Port/Usb/isChecked").toBool());
  EXPECT_FALSE(saved.contains("/Port/Net/Address"));  // address and port are not kept
  // A second window starts from the file the first one saved.
  Widget window;
  EXPECT_TRUE(Control<QRadioButton>(window, "rbNet")->isChecked());
  EXPECT_EQ(Control<QComboBox>(window, "cbxComStartBaudrate")->currentText(), "19200");
  EXPECT_EQ(Control<QComboBox>(window, "cbxComUpdateBaudrate")->currentText(), "1500000");
  EXPECT_EQ(Control<QLineEdit>(window, "lineEditProgram")->text(), "../fw/printer v2.bin");
}

// A value that is not one of the list's items leaves the default chosen.
TEST_F(WindowSettings, UnknownRatesLeaveTheDefaults) {
  ConfigFolder config;
  // 9601 is not an item in the start-rate list, and "fast" is not a rate at all, so neither value
  // can be chosen.
  WriteText(config.SettingsPath(), "[Port]\nCom\\StartBaudrate=9601\nCom\\UpdateBaudrate=fast\n");
  Widget window;
  ExpectDefaults(window);
}

TEST_F(WindowSettings, AnUnusableFileGivesTheDefaultsAndIsKept) {
  // Each case's make function builds, at the settings path, something the window cannot use as its
  // settings file.
  struct Case {
    const char *name;
    std::function<void(const QString &)> make;
    bool unprivileged = false;  // read as a user without rights to it
  } cases[] = {
      {"corrupt", [](const QString &p) { WriteText(p, QByteArray("[Port\n\0\xff\xfe=\n[[[", 15) + QByteArray(200, '\x01')); }},
      {"huge",
       [](const QString &p) {
         // Truncating the file to 1 << 31 bytes makes it 2 GiB long while only its header is
         // really written.
         WriteText(p, "[Port]\n");
         ASSERT_EQ(::truncate(QFile::encodeName(p).constData(), off_t{1} << 31), 0);  // sparse: no disk used
       }},
      {"unreadable",
       [](const QString &p) {
         // Mode 0 takes every permission away; a privileged user could still read the file, which
         // is why this case also runs the read without rights.
         WriteText(p, "[Port]\nCom\\isChecked=true\n");
         ASSERT_EQ(::chmod(QFile::encodeName(p).constData(), 0), 0);
       },
       true},
      {"a folder", [](const QString &p) { ASSERT_TRUE(QDir().mkpath(p)); }},
      {"a FIFO",
       [](const QString &p) {
         QDir().mkpath(QFileInfo(p).path());
         ASSERT_EQ(::mkfifo(QFile::encodeName(p).constData(), 0600), 0);
       }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh config folder for each case keeps the previous case's .bad file and new settings out
    // of the next case.
    ConfigFolder config;
    const QString path = config.SettingsPath();
    c.make(path);
    // The kind and size are recorded now so the .bad copy can be shown to be the same object moved
    // aside. A FIFO reports a size of 0.
    const bool wasFolder = QFileInfo(path).isDir();
    const qint64 sizeBefore = QFileInfo(path).size();
    {
      // "nobody" must reach the folders to meet the file's own permissions.
      ::chmod(QFile::encodeName(config.Root()).constData(), 0755);
      ::chmod(QFile::encodeName(QFileInfo(path).path()).constData(), 0755);
      // Rights are dropped only while the window is built, which is when the settings are read;
      // they come back before the close, so the new file is written with normal rights.
      std::optional<UnprivilegedFiles> asNobody;
      if (c.unprivileged) asNobody.emplace();
      Widget window;
      asNobody.reset();
      ExpectDefaults(window);
      const QString shown = Control<QLabel>(window, "labelInfo")->text();
      EXPECT_TRUE(shown.contains("Settings not loaded: " + path)) << shown.toStdString();
      // Checking rbCom marks this session, so the file found after the close must be the one this
      // window wrote.
      Control<QRadioButton>(window, "rbCom")->setChecked(true);
      window.close();
    }
    // The unusable file is kept beside the new one, which holds this session.
    const QFileInfo kept(path + ".bad");
    // The kept copy keeps both its kind (folder or file) and its size, so it was moved aside and
    // not rewritten.
    EXPECT_TRUE(kept.exists());
    EXPECT_EQ(kept.isDir(), wasFolder);
    EXPECT_EQ(kept.size(), sizeBefore);
    // The replacement file must read without any QSettings error and hold the rbCom choice made in
    // this session.
    QSettings saved(path, QSettings::IniFormat);
    EXPECT_EQ(saved.status(), QSettings::NoError);
    EXPECT_TRUE(saved.value("/Port/Com/isChecked").toBool());
    // Only the corrupt case is compared byte for byte; this shows that even unparsable content is
    // kept exactly as it was.
    if (std::string(c.name) == "corrupt") {
      EXPECT_EQ(ReadText(path + ".bad"), QByteArray("[Port\n\0\xff\xfe=\n[[[", 15) + QByteArray(200, '\x01'));
    }
  }
}
