// Identifiers of the dialog resources and their controls.
#pragma once

#define IDD_MAIN 101
#define IDD_CUSTOM 102

#define IDC_CHOOSE_FONT 1000
#define IDC_PROGRESS 1001
#define IDC_FONT_NAME 1002
#define IDC_CUSTOM_TEXT 1003
#define IDC_EXPORT_CUSTOM 1004
#define IDC_ADD_ASCII 1005
