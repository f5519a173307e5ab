/* Resource ids of setup, shared by setup.rc and the program's code.
   Plain #defines so that the resource compiler reads them too. */
#ifndef TSUMIKI_SETUP_RESOURCE_H
#define TSUMIKI_SETUP_RESOURCE_H

/* The application manifest (RT_MANIFEST) that the loader reads. */
#define IDR_MANIFEST 1

#endif
