// The one handler behind every port-library row of the shell's command table:
// check the word count against the target's parameters, read the words as
// decimal numbers and call the target with them in word order.
#pragma once

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <type_traits>
#include <utility>

// Words are read the way operators have always typed them: leading blanks and
// a sign allowed, anything after the digits ignored, no digits giving 0.
inline int qyspm_atoi(const char *word) {
    return static_cast<int>(std::strtol(word, nullptr, 10));
}

// The number passed truncated to the parameter's width (256 becomes 0 for a
// u8 chip id), as a C call with an int argument would.
template <typename T>
T qyspm_word(const char *word) {
    static_assert(std::is_integral_v<T>, "shell commands take integer parameters only");
    return static_cast<T>(qyspm_atoi(word));
}

template <typename R, typename... P>
int qyspm_invoke(R (*target)(P...), char **words, int count) {
    constexpr int want = static_cast<int>(sizeof...(P));
    if (count - 1 != want) {
        std::printf("parameters number of func should be %d!\n", want);
        return -1;
    }
    return [&]<std::size_t... I>(std::index_sequence<I...>) -> int {
        if constexpr (std::is_void_v<R>) {
            target(qyspm_word<std::remove_cvref_t<P>>(words[I + 1])...);
            return 0;
        } else {
            return static_cast<int>(target(qyspm_word<std::remove_cvref_t<P>>(words[I + 1])...));
        }
    }(std::index_sequence_for<P...>{});
}

// A row's handler: {"CmdkMacShow", qyspm_call<CmdkMacShow>}.
template <auto Target>
int qyspm_call(char **words, int count) {
    return qyspm_invoke(Target, words, count);
}
