// Control and resource IDs of the wizard window and its two dialogs. The test
// driver and the scenarios find controls by these numbers; setup.rc includes
// this header for the resource IDs.
#ifndef QS_WIN32_CONTROL_IDS_H_
#define QS_WIN32_CONTROL_IDS_H_

// Wizard window Form1.
#define IDC_PANEL2 100
#define IDC_IMAGE1 101
#define IDC_IMAGE3 102
#define IDC_BOOK 103
#define IDC_PAGINA1 104
#define IDC_PAGINA2 105
#define IDC_PANEL1 110
#define IDC_GROUPBOX5 111
#define IDC_DRIVE 112
#define IDC_ORIGEM 113
#define IDC_GB1 114
#define IDC_DESTINO 115
#define IDC_PANEL3 120
#define IDC_GROUPBOX2 121
#define IDC_OCORRE 122
#define IDC_GROUPBOX1 123
#define IDC_LABEL1 124
#define IDC_GROUPBOX3 125
#define IDC_RSOCIAL 126
#define IDC_BUTCANCELAR 130
#define IDC_BUTANTERIOR 131
#define IDC_BUTOK 132

// Dialogs TDlgConfirma and TDlgInforma (each has its own window).
#define IDC_BEVEL1 200
#define IDC_LABDIALOG1 201
#define IDC_LABINFORMA 202
#define IDC_BUTIGNORAR 203
#define IDC_DLG_BUTCANCELAR 204

// Resources.
#define IDI_SETUP 1
#define IDB_SIDE 300
#define IDB_LOGO 301
#define IDB_GLYPH_OK 310
#define IDB_GLYPH_BACK 311
#define IDB_GLYPH_CANCEL 312
#define IDB_GLYPH_CONFIRM 313

#endif  // QS_WIN32_CONTROL_IDS_H_
