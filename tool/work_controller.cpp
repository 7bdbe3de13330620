#include "tool/work_controller.h"

#include "tool/work_object.h"

WorkController::WorkController(QObject *parent) : QObject(parent), worker_(std::make_unique<WorkObject>()) {
  thread_.setObjectName("flashdesk work");
  worker_->moveToThread(&thread_);
  RegisterParameterTypes();
  WorkObject *w = worker_.get();
  connect(this, &WorkController::doCommunicationTest, w, &WorkObject::doCommunicationTest);
  connect(this, &WorkController::doClearParameters, w, &WorkObject::doClearParameters);
  connect(this, &WorkController::doStopAtBoot, w, &WorkObject::doStopAtBoot);
  connect(this, &WorkController::doReadFlash, w, &WorkObject::doReadFlash);
  connect(this, &WorkController::doDownloadBoot, w, &WorkObject::doDownloadBoot);
  connect(this, &WorkController::doUpdateProgram, w, &WorkObject::doUpdateProgram);
  connect(this, &WorkController::doDownloadFonts, w, &WorkObject::doDownloadFonts);
  connect(this, &WorkController::doDownloadBurnBoardFlash, w, &WorkObject::doDownloadBurnBoardFlash);
  connect(this, &WorkController::doDownloadConfigBoardFlash, w, &WorkObject::doDownloadConfigBoardFlash);
  connect(this, &WorkController::doDownloadConfigBoardV2Flash, w, &WorkObject::doDownloadConfigBoardV2Flash);
  thread_.start(QThread::InheritPriority);
}

WorkController::~WorkController() {
  // Closing the worker's port makes a running operation fail at its next
  // step instead of running to its end; requests still queued behind it
  // find the worker aborted and open nothing.
  worker_->abort();
  thread_.quit();
  thread_.wait();
  worker_.reset();
}
