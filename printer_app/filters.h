// The document formats the application converts itself: PNG and JPEG
// pictures, PDF (rendered with poppler, one receipt per page, scaled to the
// roll) and plain text (printed with the printer's own fonts).
#pragma once

#include <pappl/pappl.h>

namespace printer_app {

void AddFilters(pappl_system_t *system);

bool PrintImageJob(pappl_job_t *job, pappl_device_t *device, void *data);
bool PrintPdfJob(pappl_job_t *job, pappl_device_t *device, void *data);
bool PrintTextJob(pappl_job_t *job, pappl_device_t *device, void *data);

}  // namespace printer_app
