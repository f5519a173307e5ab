/* Dialog, bitmap and control ids of setup, read by the resource compiler
   and by the program. */
#ifndef TSUMIKI_SETUP_DIALOG_IDS_H
#define TSUMIKI_SETUP_DIALOG_IDS_H

#define IDD_MENU 101
#define IDB_MENU_PICTURE 103
#define IDD_EDITION 104
#define IDD_DESTINATION 106

/* Menu */
#define IDC_MENU_PICTURE 1013
#define IDC_ADDON_INSTALL 1003
#define IDC_DIRECTX_INSTALL 1006
#define IDC_WEB_QUESTIONNAIRE 1007
#define IDC_README 1005
#define IDC_SPEECH_INSTALL 1016
#define IDC_LANGPACK_INSTALL 1008
#define IDC_QUIT 2

/* Edition */
#define IDC_HIGH_STATUS 1025
#define IDC_HIGH_CHOOSE 1001
#define IDC_LOW_STATUS 1026
#define IDC_LOW_CHOOSE 1003
#define IDC_EDITION_BACK 1005

/* Destination */
#define IDC_DESTINATION_TEXT 1020
#define IDC_REQUIRED_SIZE 1014
#define IDC_FREE_SIZE 1015
#define IDC_START_INSTALL 3
#define IDC_DESTINATION_BACK 1012

#endif
