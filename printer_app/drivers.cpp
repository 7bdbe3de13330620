#include "printer_app/drivers.h"

#include "printer_app/job_raster.h"
#include "printer_app/printer_state.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace printer_app {
namespace {

constexpr PrinterModel kModels[] = {
    {"rollwise_80mm", "Rollwise receipt printer, 80 mm roll (576 dots, 203 dpi)",
     "MFG:Rollwise;MDL:Receipt Printer 80mm;", 80, 576, false},
    {"rollwise_58mm", "Rollwise receipt printer, 58 mm roll (384 dots, 203 dpi)",
     "MFG:Rollwise;MDL:Receipt Printer 58mm;", 58, 384, false},
    {"rollwise_label", "Rollwise label printer, up to 72 mm labels (576 dots, 203 dpi)",
     "MFG:Rollwise;MDL:Label Printer;", 80, 576, true},
};

// PAPPL keeps pointers to the media names: they live as long as the program.
struct MediaNames {
  std::vector<std::string> receipt80, receipt58, label;
};
const MediaNames &Media() {
  static const MediaNames names = [] {
    MediaNames n;
    for (auto [list, width] : {std::pair{&n.receipt80, 80}, std::pair{&n.receipt58, 58}}) {
      const std::string w = std::to_string(width);
      // A roll: any length from 20 mm to 4 m, and two fixed lengths for
      // programs that want a named size.
      list->push_back("roll_max_" + w + "x4000mm");
      list->push_back("roll_min_" + w + "x20mm");
      list->push_back("om_receipt-" + w + "-long_" + w + "x297mm");
      list->push_back("om_receipt-" + w + "-short_" + w + "x100mm");
    }
    for (auto [w, h] : {std::pair{40, 30}, {50, 30}, {60, 40}, {70, 50}, {72, 100}})
      n.label.push_back("om_label-" + std::to_string(w) + "x" + std::to_string(h) + "_" + std::to_string(w) + "x" +
                        std::to_string(h) + "mm");
    return n;
  }();
  return names;
}

void AddKeywords(ipp_t *attrs, const char *name, std::initializer_list<const char *> values, const char *dflt) {
  std::vector<const char *> list(values);
  ippAddStrings(attrs, IPP_TAG_PRINTER, IPP_TAG_KEYWORD, (std::string(name) + "-supported").c_str(),
                static_cast<int>(list.size()), nullptr, list.data());
  ippAddString(attrs, IPP_TAG_PRINTER, IPP_TAG_KEYWORD, (std::string(name) + "-default").c_str(), nullptr, dflt);
}

void SetMedia(pappl_media_col_t *media, const char *name, const PrinterModel &model) {
  pwg_media_t *pwg = pwgMediaForPWG(name);
  *media = pappl_media_col_t{};
  std::snprintf(media->size_name, sizeof media->size_name, "%s", name);
  if (pwg) {
    media->size_width = pwg->width;
    media->size_length = pwg->length;
  }
  // The head is narrower than the roll: the rest is margin on each side.
  int side = (model.roll_mm * 100 - model.print_dots * 2540 / kDpi) / 2;
  media->left_margin = media->right_margin = side > 0 ? side : 0;
  std::snprintf(media->source, sizeof media->source, "main-roll");
  std::snprintf(media->type, sizeof media->type, "%s", model.label ? "labels" : "continuous");
  media->tracking = model.label ? PAPPL_MEDIA_TRACKING_GAP : PAPPL_MEDIA_TRACKING_CONTINUOUS;
}

bool DriverCallback(pappl_system_t *, const char *driver_name, const char *, const char *,
                    pappl_pr_driver_data_t *data, ipp_t **attrs, void *) {
  const PrinterModel *model = FindModel(driver_name ? driver_name : "");
  if (!model) return false;
  const MediaNames &names = Media();
  const std::vector<std::string> &media =
      model->label ? names.label : (model->roll_mm == 58 ? names.receipt58 : names.receipt80);

  data->printfile_cb = PrintRawFile;
  data->rstartjob_cb = RasterStartJob;
  data->rstartpage_cb = RasterStartPage;
  data->rwriteline_cb = RasterWriteLine;
  data->rendpage_cb = RasterEndPage;
  data->rendjob_cb = RasterEndJob;
  data->status_cb = UpdatePrinterStatus;
  data->delete_cb = ForgetPrinter;
  data->format = model->label ? kLabelFormat : kReceiptFormat;
  std::snprintf(data->make_and_model, sizeof data->make_and_model, "%s", model->description);
  data->ppm = 30;
  data->kind = model->label ? PAPPL_KIND_LABEL | PAPPL_KIND_ROLL : PAPPL_KIND_RECEIPT | PAPPL_KIND_ROLL;
  data->has_supplies = true;
  // Grey comes in; print-quality picks the SDK's way of making dots of it.
  data->color_supported = PAPPL_COLOR_MODE_MONOCHROME | PAPPL_COLOR_MODE_BI_LEVEL;
  data->color_default = PAPPL_COLOR_MODE_MONOCHROME;
  // Grey raster only: PAPPL then passes each page with the client's own
  // header and lines, and print-quality picks the SDK's binarization. (A
  // bitmap client page would reach the driver as packed bits under a grey
  // header, so bitmaps are not offered.)
  data->raster_types = PAPPL_PWG_RASTER_TYPE_SGRAY_8;
  data->force_raster_type = PAPPL_PWG_RASTER_TYPE_NONE;
  data->quality_default = IPP_QUALITY_NORMAL;
  data->content_default = PAPPL_CONTENT_AUTO;
  data->scaling_default = PAPPL_SCALING_AUTO;
  data->orient_default = IPP_ORIENT_NONE;
  data->sides_supported = PAPPL_SIDES_ONE_SIDED;
  data->sides_default = PAPPL_SIDES_ONE_SIDED;
  data->num_resolution = 1;
  data->x_resolution[0] = data->y_resolution[0] = kDpi;
  data->x_default = data->y_default = kDpi;
  data->left_right = (model->roll_mm * 100 - model->print_dots * 2540 / kDpi) / 2;
  data->bottom_top = 0;
  data->num_media = static_cast<int>(media.size());
  for (size_t i = 0; i < media.size() && i < PAPPL_MAX_MEDIA; ++i) data->media[i] = media[i].c_str();
  // A roll's default is its long named size; a label printer's its first label.
  SetMedia(&data->media_default, media[model->label ? 0 : 2].c_str(), *model);
  data->media_ready[0] = data->media_default;
  data->num_source = 1;
  data->source[0] = "main-roll";
  data->tracking_supported = model->label ? PAPPL_MEDIA_TRACKING_GAP : PAPPL_MEDIA_TRACKING_CONTINUOUS;
  data->num_type = 1;
  data->type[0] = model->label ? "labels" : "continuous";
  if (model->label) {
    data->mode_supported = PAPPL_LABEL_MODE_TEAR_OFF;
    data->mode_configured = PAPPL_LABEL_MODE_TEAR_OFF;
  }

  *attrs = ippNew();
  // Where the paper is cut, the drawer to open at the end of a job, and the
  // raster packing the printer takes (labels: plain or JBIG only).
  data->num_vendor = 3;
  data->vendor[0] = "cut-after";
  data->vendor[1] = "cash-drawer";
  data->vendor[2] = "raster-compression";
  AddKeywords(*attrs, "cut-after", {"page", "copy", "job", "none"}, model->label ? "none" : "page");
  AddKeywords(*attrs, "cash-drawer", {"none", "drawer-1", "drawer-2"}, "none");
  if (model->label)
    AddKeywords(*attrs, "raster-compression", {"none", "jbig"}, "none");
  else
    AddKeywords(*attrs, "raster-compression", {"none", "run-length", "jbig"}, "run-length");
  return true;
}

const char *AutoAdd(const char *, const char *, const char *device_id, void *) {
  if (device_id && std::strstr(device_id, "MDL:Receipt Printer 58mm;")) return "rollwise_58mm";
  if (device_id && std::strstr(device_id, "MDL:Label Printer;")) return "rollwise_label";
  return "rollwise_80mm";
}

}  // namespace

std::span<const PrinterModel> Models() { return kModels; }

const PrinterModel *FindModel(std::string_view driver) {
  for (const PrinterModel &m : kModels)
    if (driver == m.driver) return &m;
  return nullptr;
}

const PrinterModel *ModelOfPrinter(pappl_printer_t *printer) {
  const char *driver = papplPrinterGetDriverName(printer);
  return FindModel(driver ? driver : "");
}

void SetPrinterDrivers(pappl_system_t *system) {
  static std::vector<pappl_pr_driver_t> drivers = [] {
    std::vector<pappl_pr_driver_t> list;
    for (const PrinterModel &m : kModels)
      list.push_back({m.driver, m.description, m.device_id, nullptr});
    return list;
  }();
  papplSystemSetPrinterDrivers(system, static_cast<int>(drivers.size()), drivers.data(), AutoAdd, nullptr,
                               DriverCallback, nullptr);
}

}  // namespace printer_app
