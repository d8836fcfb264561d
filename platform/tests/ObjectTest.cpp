/*
 * Checks the run-time class records that the class-library macros attach to CObject types. A small
 * family of shapes uses the dynamic, creatable and serialisable macros side by side, so the tests
 * can show what each level adds: a place in the base chain, creation through the record, and
 * lookup by name. The list behind that lookup is shared by the whole process, so a class announced
 * in one test stays on it for later ones.
 */
#include "mfc/Exceptions.h"
#include "mfc/Object.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

class CShapeBase : public CObject {
  DECLARE_DYNAMIC(CShapeBase)
};
class CCircleShape : public CShapeBase {
  DECLARE_SERIAL(CCircleShape)
 public:
  // The non-zero default shows that dynamic creation ran the constructor and did not merely
  // allocate memory.
  int m_radius = 7;
};
class CSquareShape : public CShapeBase {
  DECLARE_DYNCREATE(CSquareShape)
};
class CUnrelatedThing : public CObject {
  DECLARE_DYNCREATE(CUnrelatedThing)
};
// Construction fails with a class-library exception: dynamic creation answers null.
class CFailingThing : public CObject {
  DECLARE_DYNCREATE(CFailingThing)
 public:
  CFailingThing() { AfxThrowResourceException(); }
};

// The second argument links a record to its base record, which is the chain IsKindOf climbs, so it
// must name the real C++ base. The macro must also match the DECLARE_ form used in the class.
IMPLEMENT_DYNAMIC(CShapeBase, CObject)
IMPLEMENT_SERIAL(CCircleShape, CShapeBase, 1)
IMPLEMENT_DYNCREATE(CSquareShape, CShapeBase)
IMPLEMENT_DYNCREATE(CUnrelatedThing, CObject)
IMPLEMENT_DYNCREATE(CFailingThing, CObject)

TEST(RuntimeClass, KindOfFollowsTheBaseChainOnly) {
  CCircleShape circle;
  CSquareShape square;
  struct Case {
    const CObject* object;
    CRuntimeClass* cls;
    bool expected;
  } cases[] = {
      {&circle, RUNTIME_CLASS(CCircleShape), true},  {&circle, RUNTIME_CLASS(CShapeBase), true},
      {&circle, RUNTIME_CLASS(CObject), true},       {&circle, RUNTIME_CLASS(CSquareShape), false},
      {&square, RUNTIME_CLASS(CShapeBase), true},    {&square, RUNTIME_CLASS(CCircleShape), false},
      {&square, RUNTIME_CLASS(CUnrelatedThing), false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.object->IsKindOf(c.cls) != FALSE, c.expected)
        << c.object->GetRuntimeClass()->m_lpszClassName << " of " << c.cls->m_lpszClassName;
  EXPECT_STREQ(circle.GetRuntimeClass()->m_lpszClassName, "CCircleShape");
  EXPECT_EQ(RUNTIME_CLASS(CCircleShape)->m_nObjectSize, (int)sizeof(CCircleShape));
  EXPECT_TRUE(circle.IsSerializable());
  EXPECT_FALSE(square.IsSerializable());
}

TEST(RuntimeClass, CreatesKnownClassesByName) {
  CObject* made = CRuntimeClass::CreateObject("CCircleShape");
  ASSERT_NE(made, nullptr);
  EXPECT_TRUE(made->IsKindOf(RUNTIME_CLASS(CCircleShape)));
  EXPECT_EQ(static_cast<CCircleShape*>(made)->m_radius, 7);
  delete made;

  EXPECT_EQ(CRuntimeClass::FromName("CCircleShape"), RUNTIME_CLASS(CCircleShape));
  // Only serialisable classes are on the list; unknown or missing names give null.
  EXPECT_EQ(CRuntimeClass::FromName("CSquareShape"), nullptr);
  EXPECT_EQ(CRuntimeClass::FromName("CShapeBase"), nullptr);
  // Being off the name list does not prevent creation: the record itself still knows how to
  // construct the object.
  CObject* square = RUNTIME_CLASS(CSquareShape)->CreateObject();
  ASSERT_NE(square, nullptr);
  EXPECT_TRUE(square->IsKindOf(RUNTIME_CLASS(CSquareShape)));
  delete square;
  EXPECT_EQ(CRuntimeClass::CreateObject("CNoSuchClass"), nullptr);
  EXPECT_EQ(CRuntimeClass::CreateObject((LPCSTR) nullptr), nullptr);
  // A class declared only as dynamic has no creator, so the answer is null, not an exception.
  EXPECT_EQ(RUNTIME_CLASS(CShapeBase)->CreateObject(), nullptr);
}

TEST(RuntimeClass, FailedConstructionGivesNull) {
  EXPECT_EQ(RUNTIME_CLASS(CFailingThing)->CreateObject(), nullptr);
}

TEST(RuntimeClass, DowncastsCheckTheClass) {
  CCircleShape circle;
  CObject* object = &circle;
  EXPECT_EQ(DYNAMIC_DOWNCAST(CShapeBase, object), &circle);
  EXPECT_EQ(DYNAMIC_DOWNCAST(CSquareShape, object), nullptr);
  EXPECT_EQ(DYNAMIC_DOWNCAST(CSquareShape, (CObject*)nullptr), nullptr);
}

TEST(RuntimeClass, ClassAnnouncedAtRunTimeIsListedOnce) {
  // Static because the list refers to this very record, as the FromName check shows, and it must
  // outlive the test. It has schema 0 and no creator, yet is found: announcing it is what lists
  // it.
  static CRuntimeClass lateClass = {"CLateClass", sizeof(CObject), 0, nullptr, RUNTIME_CLASS(CObject)};
  AfxClassInit(&lateClass);
  AfxClassInit(&lateClass);
  EXPECT_EQ(CRuntimeClass::FromName("CLateClass"), &lateClass);

  std::vector<std::string> names;
  // The lambda captures nothing so that it can serve as a plain callback; the vector travels
  // through the context pointer.
  AfxDoForAllClasses(
      [](const CRuntimeClass* pClass, void* context) {
        static_cast<std::vector<std::string>*>(context)->push_back(pClass->m_lpszClassName);
      },
      &names);
  EXPECT_EQ(std::count(names.begin(), names.end(), "CLateClass"), 1);
  // The class announced last is visited first.
  EXPECT_EQ(names.front(), "CLateClass");
  EXPECT_EQ(std::count(names.begin(), names.end(), "CCircleShape"), 1);
  EXPECT_EQ(std::count(names.begin(), names.end(), "CShapeBase"), 0);
  EXPECT_EQ(std::count(names.begin(), names.end(), "CSquareShape"), 0);
}

}  // namespace
