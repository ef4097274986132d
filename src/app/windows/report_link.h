#pragma once
// Joins the report windows to the main window: File > Print Preview and File >
// Print, the data windows' commit before a report, the print set-up and the
// calculation window's Calculate command (the links of the context are set here).
#include "reports/windows/report_service.h"

namespace quella {

class MainWindow;

void JoinReportWindows(MainWindow& main, ReportWindowsContext context);

}  // namespace quella
