// Control and resource IDs of the wizard window and its two dialogs. The test
// driver and the scenarios find controls by these numbers; setup.rc includes
// this header for the resource IDs.
#ifndef QS_WIN32_CONTROL_IDS_H_
#define QS_WIN32_CONTROL_IDS_H_

// The wizard window.
#define IDC_SIDE_PANEL 100
#define IDC_SIDE_PICTURE 101
#define IDC_LOGO 102
#define IDC_PAGES 103
#define IDC_SOURCE_PAGE 104
#define IDC_COMPANY_PAGE 105
#define IDC_SOURCE_FRAME 110
#define IDC_SOURCE_GROUP 111
#define IDC_SOURCE_DRIVE 112
#define IDC_SOURCE_FOLDERS 113
#define IDC_TARGET_GROUP 114
#define IDC_TARGET_DRIVE 115
#define IDC_COMPANY_FRAME 120
#define IDC_STATUS_GROUP 121
#define IDC_STATUS 122
#define IDC_SERIAL_GROUP 123
#define IDC_SERIAL_NUMBER 124
#define IDC_COMPANY_GROUP 125
#define IDC_COMPANY_NAME 126
#define IDC_PROGRESS 127
#define IDC_CANCEL 130
#define IDC_BACK 131
#define IDC_NEXT 132

// Dialogs ConfirmDialog and InfoDialog (each has its own window).
#define IDC_DIALOG_FRAME 200
#define IDC_QUESTION 201
#define IDC_INFORMATION 202
#define IDC_CONFIRM 203
#define IDC_DIALOG_CANCEL 204
#define IDC_RETRY 205
#define IDC_CLOSE_PROGRAMS 206

// Resources.
#define IDI_SETUP 1
#define IDB_SIDE 300
#define IDB_LOGO 301
#define IDB_GLYPH_OK 310
#define IDB_GLYPH_BACK 311
#define IDB_GLYPH_CANCEL 312
#define IDB_GLYPH_CONFIRM 313

#endif  // QS_WIN32_CONTROL_IDS_H_
