/* Resource ids of the installer, shared by installer.rc and the program's
   code. Plain #defines so that the resource compiler reads them too. */
#ifndef TSUMIKI_INSTALLER_RESOURCE_H
#define TSUMIKI_INSTALLER_RESOURCE_H

/* The application manifest (RT_MANIFEST) that the loader reads. */
#define IDR_MANIFEST 1

#endif
