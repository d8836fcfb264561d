#pragma once
// Binds one object in the roles named for as long as the binder lives, and puts back what each
// role had before on every way out of the scope: a test's fake that an assertion leaves behind
// would answer for the rest of the run.
#include <tuple>
#include <utility>

#include "pageframe/HostRoles.h"

template <class... Roles>
class ScopedHostRoles {
public:
  template <class Object>
  explicit ScopedHostRoles(Object* host) : m_previous{HostRoleSlot<Roles>::bound...} {
    (BindHost<Roles>(host), ...);
  }
  ~ScopedHostRoles() { Restore(std::index_sequence_for<Roles...>{}); }
  ScopedHostRoles(const ScopedHostRoles&) = delete;
  ScopedHostRoles& operator=(const ScopedHostRoles&) = delete;

private:
  template <size_t... I>
  void Restore(std::index_sequence<I...>) {
    (BindHost<Roles>(std::get<I>(m_previous)), ...);
  }
  std::tuple<Roles*...> m_previous;
};
