#pragma once
// The bitmap of the shared image list (IDB_SHARED_IMAGES), registered as a bitmap resource of the
// program unless the resource tables already hold one.
void RegisterSharedImages();
