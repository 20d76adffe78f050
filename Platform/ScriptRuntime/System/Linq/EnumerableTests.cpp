#include "Platform/ScriptRuntime/System/Linq/Enumerable.h"

#include "Platform/ScriptRuntime/ScriptRuntimeTestSupport.h"
#include "Platform/ScriptRuntime/System/Collections/Generic/CollectionTestSupport.h"
#include "Platform/ScriptRuntime/System/Func.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace CollectionTestSupport;
using System::Collections::Generic::IEnumerable;
using System::Collections::Generic::List;
using System::Linq::Enumerable;

List<int32_t>* Numbers(std::initializer_list<int32_t> values) {
    auto* list = new List<int32_t>();
    for (int32_t value : values) {
        list->Add(value);
    }
    return list;
}

template <class T>
std::string Text(IEnumerable<T>* sequence) {
    std::string text;
    for (T value : *sequence) {
        text += std::to_string(value) + " ";
    }
    return text;
}

TEST(Enumerable, LazyOperatorsReadTheSourceAtEachEnumeration) {
    List<int32_t>* source = Numbers({1, 2, 3, 4, 5, 6});
    int32_t calls = 0;
    IEnumerable<int32_t>* evens = Enumerable::Where(source, [&calls](int32_t value) {
        ++calls;
        return value % 2 == 0;
    });
    EXPECT_EQ(calls, 0);
    IEnumerable<int32_t>* squares = Enumerable::Select(evens, [](int32_t value) { return value * value; });
    EXPECT_EQ(Text(squares), "4 16 36 ");
    source->Add(8);
    EXPECT_EQ(Text(squares), "4 16 36 64 ");
    EXPECT_EQ(Text(Enumerable::Take(Enumerable::Skip<int32_t>(source, 2), 3)), "3 4 5 ");
    EXPECT_EQ(Text(Enumerable::Concat<int32_t>(Enumerable::Take<int32_t>(source, 1), evens)), "1 2 4 6 8 ");
    // A running enumeration of a lazy query sees the source change like the source's own enumerator.
    EXPECT_EQ(RaisedBy([&] {
                  for (int32_t value : *evens) {
                      source->Add(value);
                  }
              }),
              "System.InvalidOperationException");
}

TEST(Enumerable, TakeStopsReadingAnEndlessSource) {
    struct Endless {
        static System::Collections::Generic::Yield<int32_t> Body() {
            for (int32_t i = 0;; ++i) {
                co_yield i;
            }
        }
    };
    auto* endless = System::Collections::Generic::MakeLazySequence<int32_t>([] { return Endless::Body(); });
    EXPECT_EQ(Text(Enumerable::Take(endless, 3)), "0 1 2 ");
    EXPECT_EQ(Enumerable::First(endless), 0);
    EXPECT_TRUE(Enumerable::Any(endless));
}

TEST(Enumerable, ElementQueriesAndTheirErrors) {
    List<int32_t>* source = Numbers({3, 8, 5});
    List<int32_t>* empty = Numbers({});
    auto big = System::Func<int32_t, bool>::New([](int32_t value) { return value > 4; });
    EXPECT_EQ(Enumerable::First<int32_t>(source), 3);
    EXPECT_EQ(Enumerable::First<int32_t>(source, big), 8);
    EXPECT_EQ(Enumerable::Last<int32_t>(source), 5);
    EXPECT_EQ(Enumerable::FirstOrDefault<int32_t>(empty), 0);
    EXPECT_EQ(Enumerable::LastOrDefault<int32_t>(empty), 0);
    EXPECT_EQ(Enumerable::FirstOrDefault<int32_t>(source, [](int32_t value) { return value > 100; }), 0);
    EXPECT_EQ(Enumerable::Count<int32_t>(source, big), 2);
    EXPECT_EQ(Enumerable::Count<int32_t>(empty), 0);
    EXPECT_TRUE(Enumerable::All<int32_t>(source, [](int32_t value) { return value > 0; }));
    EXPECT_FALSE(Enumerable::Any<int32_t>(empty));
    EXPECT_TRUE(Enumerable::Contains<int32_t>(source, 8));
    EXPECT_EQ(MessageOf([&] { Enumerable::First<int32_t>(empty); }), "Sequence contains no elements");
    EXPECT_EQ(MessageOf([&] { Enumerable::Last<int32_t>(empty); }), "Sequence contains no elements");
    EXPECT_EQ(MessageOf([&] { Enumerable::First<int32_t>(source, [](int32_t value) { return value > 100; }); }),
              "Sequence contains no matching element");
    EXPECT_EQ(RaisedBy([] { Enumerable::Count<int32_t>(nullptr); }), "System.ArgumentNullException");
    EXPECT_EQ(RaisedBy([&] { Enumerable::Where<int32_t>(source, static_cast<decltype(big)>(nullptr)); }),
              "System.ArgumentNullException");
}

TEST(Enumerable, OrderByIsStableInBothDirections) {
    RegisterNamed();
    auto* people = new List<Named*>();
    for (const char* name : {"bb", "a", "cc", "d", "ee"}) {
        people->Add(new Named(name));
    }
    auto names = [](IEnumerable<Named*>* sequence) {
        std::string text;
        for (Named* item : *sequence) {
            text += item->Text() + " ";
        }
        return text;
    };
    auto length = [](Named* item) { return static_cast<int32_t>(item->Text().size()); };
    EXPECT_EQ(names(Enumerable::OrderBy<Named*>(people, length)), "a d bb cc ee ");
    EXPECT_EQ(names(Enumerable::OrderByDescending<Named*>(people, length)), "bb cc ee a d ");
    EXPECT_EQ(names(Enumerable::OrderBy<Named*>(people, [](Named* item) { return item->name; })), "a bb cc d ee ");
    // Ordering reads the source when enumerated, not before.
    IEnumerable<Named*>* ordered = Enumerable::OrderBy<Named*>(people, length);
    people->Add(new Named(""));
    EXPECT_EQ(Enumerable::First(ordered)->Text(), "");
}

TEST(Enumerable, ToListToDictionaryAndOfType) {
    RegisterNamed();
    auto* objects = new List<System::Object*>();
    objects->Add(new Named("x"));
    objects->Add(System::String::NewUtf8("not named"));
    objects->Add(nullptr);
    objects->Add(new Named("y"));
    IEnumerable<Named*>* named = Enumerable::OfType<Named*>(objects);
    List<Named*>* list = Enumerable::ToList(named);
    ASSERT_EQ(list->get_Count(), 2);
    EXPECT_EQ(list->get_Item(1)->Text(), "y");
    EXPECT_EQ(Enumerable::ToArray(named)->GetLength(), 2u);
    auto* table = Enumerable::ToDictionary(
        named, [](Named* item) { return item->name; }, [](Named* item) { return item; });
    EXPECT_EQ(table->get_Item(System::String::NewUtf8("x")), list->get_Item(0));
    EXPECT_EQ(RaisedBy([&] {
                  Enumerable::ToDictionary(
                      named, [](Named*) { return 1; }, [](Named* item) { return item; });
              }),
              "System.ArgumentException");
}

TEST(Sort, UnstableAndStableSortsWithComparers) {
    // Pairs of (key, arrival): the stable sort keeps arrival order among equal keys.
    auto* list = new List<int32_t>();
    for (int32_t i = 0; i < 200; ++i) {
        list->Add(((i * 37) % 10) * 1000 + i);
    }
    auto byKey = [](int32_t a, int32_t b) { return a / 1000 - b / 1000; };
    auto* stable = Enumerable::ToList<int32_t>(list);
    System::Collections::Generic::ScriptStableSort(stable->m_Items->Data(), 200, byKey);
    for (int32_t i = 1; i < 200; ++i) {
        int32_t before = stable->get_Item(i - 1), after = stable->get_Item(i);
        ASSERT_TRUE(before / 1000 < after / 1000 || (before / 1000 == after / 1000 && before < after)) << i;
    }
    list->Sort(System::Func<int32_t, int32_t, int32_t>::New([](int32_t a, int32_t b) { return b - a; }));
    for (int32_t i = 1; i < 200; ++i) {
        ASSERT_GE(list->get_Item(i - 1), list->get_Item(i));
    }
    list->Sort();
    EXPECT_EQ(list->get_Item(0), 0);
    list->Sort(System::Collections::Generic::Comparer<int32_t>::get_Default());
    EXPECT_EQ(list->get_Item(199), 9197); // key 9 with the latest arrival, 197
    // A comparer that answers at random loses no element.
    uint32_t state = 1;
    list->Sort([&state](int32_t, int32_t) {
        state = state * 1103515245u + 12345u;
        return static_cast<int32_t>(state >> 16) % 3 - 1;
    });
    int64_t sum = 0;
    for (int32_t value : *list) {
        sum += value;
    }
    int64_t expected = 0;
    for (int32_t i = 0; i < 200; ++i) {
        expected += ((i * 37) % 10) * 1000 + i;
    }
    EXPECT_EQ(sum, expected);
    EXPECT_EQ(RaisedBy([&] { list->Sort(5, 500, nullptr); }), "System.ArgumentException");
}

} // namespace
