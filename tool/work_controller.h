// Owns the work thread and the worker on it. The window emits one of these
// signals; the worker runs the slot of the same name on its thread.
#pragma once

#include <QList>
#include <QObject>
#include <QThread>

#include <cstddef>
#include <memory>

#include "tool/parameters.h"

class WorkObject;

// Each signal below is connected in the constructor to the worker's slot with the same name. The
// worker lives on thread_, so every emit from another thread is queued and runs there in the order
// it was emitted, one operation after another. RegisterParameterTypes lets the parameter types
// travel through the queue.
class WorkController : public QObject {
  Q_OBJECT

 public:
  explicit WorkController(QObject *parent = nullptr);
  // Ends a running operation (its port is closed), then stops the thread.
  ~WorkController() override;

  // Connect to the worker's own signals (messages, finished) through this pointer. They reach a
  // receiver on the GUI thread queued.
  WorkObject *worker() const { return worker_.get(); }
  const QThread &thread() const { return thread_; }

 signals:
  void doCommunicationTest(VqIOPortConfiguration vqPortPara, VqProtoParameters vqProtoPara);
  void doClearParameters(VqIOPortConfiguration vqPortPara, VqProtoParameters vqProtoPara);
  void doStopAtBoot(VqIOPortConfiguration vqPortPara, VqProtoParameters vqProtoPara);
  void doReadFlash(VqIOPortConfiguration vqPortPara, VqProtoParameters vqProtoPara, VqReadFlashParameters vqReadPara);
  void doDownloadBoot(VqIOPortConfiguration vqPortPara, VqProtoParameters vqProtoPara,
                      VqDownloadBootParameters vqDownloadPara);
  void doUpdateProgram(VqIOPortConfiguration vqPortPara, VqProtoParameters vqProtoPara,
                       VqUpdateProgramParameters vqUpdatePara);
  void doDownloadFonts(VqIOPortConfiguration vqPortPara, VqProtoParameters inProtoPara,
                       QList<VqWriteFlashParameters> fontParametersList);
  void doDownloadBurnBoardFlash(VqIOPortConfiguration vqPortPara, VqProtoParameters inProtoPara,
                                QList<VqWriteFlashParameters> fontParametersList, size_t fontSize);
  // Each bool turns on the list that follows it. The ini, program and iflashfont lists carry file
  // names that the worker reads; the worker does not use fontParaList or fontSize here.
  void doDownloadConfigBoardFlash(VqIOPortConfiguration vqPortPara, VqProtoParameters inProtoPara,
                                  bool iniParaDownload, QList<VqWriteFlashParameters> iniParaList,
                                  bool programParaDownload, QList<VqWriteFlashParameters> programParaList,
                                  bool fontParaDownload, QList<VqWriteFlashParameters> fontParaList, size_t fontSize,
                                  bool iflashfontParaDownload, QList<VqWriteFlashParameters> iflashfontParaList);
  // The ini and program lists are read from their files; the font and extra lists must already
  // carry their data. Records are sent in the order ini, program, font, extra.
  void doDownloadConfigBoardV2Flash(VqIOPortConfiguration vqPortPara, VqProtoParameters inProtoPara,
                                    bool iniParaDownload, QList<VqWriteFlashParameters> iniParaList,
                                    bool programParaDownload, QList<VqWriteFlashParameters> programParaList,
                                    bool fontParaDownload, QList<VqWriteFlashParameters> fontParaList,
                                    bool extraDataDownload, QList<VqWriteFlashParameters> extraDataList);

 private:
  // Declared before worker_, so it is destroyed after worker_. The destructor also resets worker_
  // itself once the thread has stopped.
  QThread thread_;
  std::unique_ptr<WorkObject> worker_;
};
