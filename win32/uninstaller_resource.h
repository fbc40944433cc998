// The resource of setup.exe that holds the uninstaller's program file.
#ifndef QS_WIN32_UNINSTALLER_RESOURCE_H_
#define QS_WIN32_UNINSTALLER_RESOURCE_H_

#define IDR_UNINSTALLER 400

#endif  // QS_WIN32_UNINSTALLER_RESOURCE_H_
