// An empty unit: the target that compiles the precompiled header once for the system (cmake/Qv.cmake).
