#pragma once
// The types of the local data store, declared for headers that only name them.

class CLocalDiskLink;
class CHisDataBase;
class CHisDataBaseFile;

struct KLineRecord;
struct InstallJob;
