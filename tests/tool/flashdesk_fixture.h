// What the tool's tests share: a settings folder of their own, the window's
// controls by name, the messages a worker reports, and the file-system
// identity of an unprivileged user (the suite may run as root, for whom
// permissions would not apply).
#pragma once

#include <gtest/gtest.h>
#include <sys/fsuid.h>
#include <unistd.h>

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>

#include <ostream>

#include "maintenance/maintenance_fixture.h"
#include "support/netns.h"
#include "tool/app_setup.h"
#include "tool/library_enumeration.h"
#include "tool/widget.h"
#include "tool/work_object.h"

// Readable texts in failure messages.
inline void PrintTo(const QString &text, std::ostream *os) { *os << '"' << text.toStdString() << '"'; }
inline void PrintTo(const QStringList &texts, std::ostream *os) {
  *os << "{\n";
  for (const QString &t : texts) *os << "  \"" << t.toStdString() << "\"\n";
  *os << "}";
}

namespace fdtest {

using rwtest::Bytes;

#if defined(__SANITIZE_THREAD__)
inline constexpr bool kQtHandOffsHidden = true;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
inline constexpr bool kQtHandOffsHidden = true;
#else
inline constexpr bool kQtHandOffsHidden = false;
#endif
#else
inline constexpr bool kQtHandOffsHidden = false;
#endif

// Tests of the window, which runs Qt threads: its work thread and queued
// calls between them. A Qt not built for ThreadSanitizer passes work between
// threads through futexes the sanitizer cannot see, so under it every hand-
// off would be reported; the worker's own tests still run there. A window
// searches the network as it opens, so its tests run only where the suite
// could move into a private network namespace (see the suite's main()).
class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (kQtHandOffsHidden) GTEST_SKIP() << "Qt's thread hand-offs are invisible to this ThreadSanitizer build";
    if (!rwtest::InPrivateNetwork()) GTEST_SKIP() << "private network namespaces are not available here";
  }
};
class WindowForm : public WindowTest {};
class WindowSettings : public WindowTest {};
class WindowUpdate : public WindowTest {};
class WindowSearch : public WindowTest {};

// Points the settings at a fresh folder for as long as it lives.
class ConfigFolder {
 public:
  ConfigFolder() { qputenv("XDG_CONFIG_HOME", dir_.path().toLocal8Bit()); }
  QString Root() const { return dir_.path(); }
  QString SettingsPath() const { return dir_.path() + "/flashdesk/flashdesk.ini"; }

 private:
  QTemporaryDir dir_;
};

// Installs a catalogue for as long as it lives.
class Catalogue {
 public:
  explicit Catalogue(const QLocale &locale) { loaded_ = InstallCatalogue(translator_, locale); }
  ~Catalogue() { QCoreApplication::removeTranslator(&translator_); }
  bool Loaded() const { return loaded_; }

 private:
  QTranslator translator_;
  bool loaded_ = false;
};

template <class T>
T *Control(QWidget &window, const char *name) {
  T *control = window.findChild<T *>(name);
  EXPECT_NE(control, nullptr) << name;
  return control;
}

// Everything a worker reports, received on the test's thread, in order.
class WorkerLog : public QObject {
 public:
  explicit WorkerLog(WorkObject *worker) {
    connect(worker, &WorkObject::onMessage, this, [this](const QString &m) { messages << m; });
    for (auto finished : {&WorkObject::onUpdateProgramFinished, &WorkObject::onWriteFlashFinished,
                          &WorkObject::onCommunicationTestFinished, &WorkObject::onClearParametersFinished,
                          &WorkObject::onStopAtBootFinished, &WorkObject::onDownloadFontsFinished,
                          &WorkObject::onDownloadConfigBoardFlashFinished,
                          &WorkObject::onDownloadConfigBoardV2FlashFinished})
      connect(worker, finished, this, [this] { ++finishedCount; });
    connect(worker, &WorkObject::onReadFlashFinished, this,
            [this](bool ok, VqReadFlashParameters, QByteArray bytes) {
              ++finishedCount;
              readOk = ok;
              readBytes = bytes;
            });
  }
  // Runs the event loop until an operation finished (at most `ms`).
  bool WaitFinished(int ms = 60000) {
    return QTest::qWaitFor([this] { return finishedCount > 0; }, ms);
  }
  bool WaitForMessage(const QString &start, int ms = 60000) {
    return QTest::qWaitFor([&] { return Has(start); }, ms);
  }
  bool Has(const QString &start) const {
    for (const QString &m : messages)
      if (m.startsWith(start)) return true;
    return false;
  }

  QStringList messages;
  int finishedCount = 0;
  bool readOk = false;
  QByteArray readBytes;
};

// While it lives, files are opened on the calling thread as user "nobody"
// would open them (the file-system uid is per thread).
class UnprivilegedFiles {
 public:
  UnprivilegedFiles() : previous_(setfsuid(kNobody)) {}
  ~UnprivilegedFiles() { setfsuid(previous_); }
  UnprivilegedFiles(const UnprivilegedFiles &) = delete;
  UnprivilegedFiles &operator=(const UnprivilegedFiles &) = delete;
  static constexpr uid_t kNobody = 65534;

 private:
  int previous_;
};

// The progress texts of an update of `size` bytes in 256-byte rounds.
inline QStringList ProgressOf(const QString &hint, int size) {
  QStringList texts;
  for (int sent = 0; sent < size; sent += 256) texts << hint + QString::asprintf("%.2f%%", 100.0 * sent / size);
  return texts;
}

inline QString TempPath(const QString &name) {
  return QString::fromStdString(rwtest::TempFile(("fd_" + name).toStdString()));
}

inline void WriteBytes(const QString &path, const Bytes &bytes) { rwtest::WriteFile(path.toStdString(), bytes); }

}  // namespace fdtest
