#pragma once
// Types of the download folder for headers that only name them.
class CDataOutput;
