/* Dialog, bitmap and control ids of the installer, read by the resource
   compiler and by the program. */
#ifndef TSUMIKI_INSTALLER_DIALOG_IDS_H
#define TSUMIKI_INSTALLER_DIALOG_IDS_H

#define IDD_PROGRESS_PICTURE 101
#define IDB_PROGRESS_PICTURE 102
#define IDD_COMPLETE 103
#define IDB_COMPLETE 104
#define IDD_PROGRESS_PLAIN 105

#define IDC_PROGRESS 1001
#define IDC_PICTURE 1002
#define IDC_STATUS 1003
#define IDC_PERCENT 1004
#define IDC_CANCEL_BUTTON 2
#define IDC_OK_BUTTON 1

#endif
