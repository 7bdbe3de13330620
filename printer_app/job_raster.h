// PAPPL's callbacks for the jobs it rasterizes itself (PWG and Apple
// raster) and for raw jobs in the printer's own command language.
#pragma once

#include <pappl/pappl.h>

namespace printer_app {

bool PrintRawFile(pappl_job_t *job, pappl_pr_options_t *options, pappl_device_t *device);
bool RasterStartJob(pappl_job_t *job, pappl_pr_options_t *options, pappl_device_t *device);
bool RasterStartPage(pappl_job_t *job, pappl_pr_options_t *options, pappl_device_t *device, unsigned page);
bool RasterWriteLine(pappl_job_t *job, pappl_pr_options_t *options, pappl_device_t *device, unsigned y,
                     const unsigned char *line);
bool RasterEndPage(pappl_job_t *job, pappl_pr_options_t *options, pappl_device_t *device, unsigned page);
bool RasterEndJob(pappl_job_t *job, pappl_pr_options_t *options, pappl_device_t *device);

}  // namespace printer_app
