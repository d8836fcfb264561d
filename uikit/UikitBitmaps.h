#pragma once
// Small bitmaps of the control kit (caption help button, tip lock and close buttons, check boxes),
// registered as bitmap resources of the program unless the resource tables already hold them.

#define IDB_TIP_LOCKED 28594
#define IDB_TIP_UNLOCKED 28595
#define IDB_TIP_CLOSE 140
#define IDB_CHECK_IMAGES 311

void RegisterUikitBitmaps();
