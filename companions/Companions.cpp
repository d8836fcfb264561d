/*
 * Registers the three companions together through their separate registration functions.
 */
#include "companions/Companions.h"

void RegisterCompanions() {
  RegisterZipDll();
  RegisterRecvSendDll();
  RegisterDownloadDll();
}
