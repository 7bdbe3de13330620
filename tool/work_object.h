// The worker: runs one maintenance operation per queued request on the
// controller's thread, reports progress with onMessage and ends each
// operation with its finished signal.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstddef>
#include <cstdint>

#include "tool/parameters.h"
#include "tool/proto_work_object.h"

class WorkObject : public VqProtoWorkObject {
  Q_OBJECT

 public:
  using VqProtoWorkObject::VqProtoWorkObject;

 signals:
  void onMessage(QString msg);
  void onCommunicationTestFinished();
  void onClearParametersFinished();
  void onStopAtBootFinished();
  void onReadFlashFinished(bool result, VqReadFlashParameters vqReadPara, QByteArray received);
  void onDownloadBootFinished();
  void onUpdateProgramFinished();
  void onWriteFlashFinished();
  void onDownloadFontsFinished();
  void onDownloadBurnBoardFlashFinished();
  void onDownloadConfigBoardFlashFinished();
  void onDownloadConfigBoardV2FlashFinished();

 public slots:
  bool doOpenPort(VqIOPortConfiguration vqPortPara, VqProtoParameters vqProtoPara);
  void doCommunicationTest(VqIOPortConfiguration vqPortPara, VqProtoParameters vqProtoPara);
  void doClearParameters(VqIOPortConfiguration vqPortPara, VqProtoParameters vqProtoPara);
  void doStopAtBoot(VqIOPortConfiguration vqPortPara, VqProtoParameters vqProtoPara);
  // Asks the printer for `baudrate`, then follows locally: false only when
  // the printer switched and the local port could not.
  bool doChangeBaudrate(uint8_t sendhead, uint32_t sendtimeout, uint32_t recvtimeout, uint32_t baudrate);
  // Reads `data_length` bytes from `para` on in rounds of pktcount x 256.
  QByteArray doRecvData(uint8_t sendhead, uint16_t cmd, uint32_t para, uint32_t data_length, uint32_t pktcount,
                        uint32_t pktsendtimeout, uint32_t pktrecvtimeout, uint32_t pktmaxretry);
  void doReadFlash(VqIOPortConfiguration vqPortPara, VqProtoParameters vqProtoPara,
                   VqReadFlashParameters vqReadPara);
  // Relays a library progress text to the worker given as `private_data`.
  void onDownloadBootMessage(const char *message, const void *private_data);
  void doDownloadBoot(VqIOPortConfiguration vqPortPara, VqProtoParameters vqProtoPara,
                      VqDownloadBootParameters vqDownloadPara);
  // Sends `data_length` bytes at `para` on in rounds of pktsize x pktcount:
  // whether all went out.
  bool doSendData(uint8_t sendhead, uint16_t cmd, uint32_t para, uint32_t data_length, uint8_t *data_buffer,
                  uint16_t pktsize, uint32_t pktcount, uint32_t pktsendtimeout, uint32_t pktrecvtimeout,
                  uint32_t pktmaxretry, QString progress_hint);
  void doUpdateProgram(VqIOPortConfiguration vqPortPara, VqProtoParameters vqProtoPara,
                       VqUpdateProgramParameters vqUpdatePara);
  // The packet size the printer names in its communication-test text, or -1.
  int doGetPacketSize(uint8_t sendhead, uint32_t sendtimeout, uint32_t recvtimeout);
  void doWriteFlash(VqIOPortConfiguration vqPortPara, VqProtoParameters inProtoPara,
                    QList<VqWriteFlashParameters> vqWriteFlashParametersList);
  void doDownloadFonts(VqIOPortConfiguration vqPortPara, VqProtoParameters inProtoPara,
                       QList<VqWriteFlashParameters> fontParametersList);
  void doDownloadBurnBoardFlash(VqIOPortConfiguration vqPortPara, VqProtoParameters inProtoPara,
                                QList<VqWriteFlashParameters> fontParametersList, size_t fontSize);
  void doDownloadConfigBoardFlash(VqIOPortConfiguration vqPortPara, VqProtoParameters inProtoPara,
                                  bool iniParaDownload, QList<VqWriteFlashParameters> iniParaList,
                                  bool programParaDownload, QList<VqWriteFlashParameters> programParaList,
                                  bool fontParaDownload, QList<VqWriteFlashParameters> fontParaList, size_t fontSize,
                                  bool iflashfontParaDownload, QList<VqWriteFlashParameters> iflashfontParaList);
  void doDownloadConfigBoardV2Flash(VqIOPortConfiguration vqPortPara, VqProtoParameters inProtoPara,
                                    bool iniParaDownload, QList<VqWriteFlashParameters> iniParaList,
                                    bool programParaDownload, QList<VqWriteFlashParameters> programParaList,
                                    bool fontParaDownload, QList<VqWriteFlashParameters> fontParaList,
                                    bool extraDataDownload, QList<VqWriteFlashParameters> extraDataList);

 private:
  // Whether the serial rate must be raised for the transfer.
  static bool RaisesRate(const VqIOPortConfiguration &port, const VqProtoParameters &proto);
  // Appends the records of `list` with their files read; false (and a
  // message starting with `failure`) when a file gives no bytes.
  bool appendWithFiles(const QList<VqWriteFlashParameters> &list, const QString &failure,
                       QList<VqWriteFlashParameters> *out);
  // Why a transfer stopped short, for the failure message.
  QString whyStopped() const;

  uint32_t lastSent_ = 0, lastTotal_ = 0;  // of the latest doSendData
};
