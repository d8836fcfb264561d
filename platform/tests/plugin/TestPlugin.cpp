// A tiny shared object for the library loader's tests.
namespace {
int g_calls = 0;
}

extern "C" int PluginAdd(int a, int b) { return a + b; }

// Counts calls since the object was loaded: a fresh load starts again at 1.
extern "C" int PluginCalls() { return ++g_calls; }
