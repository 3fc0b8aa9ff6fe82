// Shared pieces of the RDMA tool tests: running a tool's main in-process with
// its standard output and error captured, argument vectors, a scratch folder,
// and a fixture that resets the provider stand-in and the verbs fake.
#ifndef TESTS_RDMA_TEST_SUPPORT_H
#define TESTS_RDMA_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace rdma_test {

struct Outcome {
	int status;
	std::string out;
	std::string err;
};

// Runs fn with file descriptors 1 and 2 sent to memory files.
Outcome capture(const std::function<int()> &fn);

// A writable, null-terminated argument vector.
class Argv {
public:
	Argv(std::initializer_list<std::string> words);
	explicit Argv(std::vector<std::string> words);
	int argc() const { return static_cast<int>(words_.size()); }
	char **argv() { return ptrs_.data(); }

private:
	void build();
	std::vector<std::string> words_;
	std::vector<char *> ptrs_;
};

// A fresh folder under the temporary directory, removed at the end.
class ScratchDir {
public:
	ScratchDir();
	~ScratchDir();
	ScratchDir(const ScratchDir &) = delete;
	ScratchDir &operator=(const ScratchDir &) = delete;
	std::string path(const std::string &name) const { return dir_ + "/" + name; }
	std::string write(const std::string &name, const std::string &text) const;

private:
	std::string dir_;
};

std::string read_file(const std::string &path);
std::vector<std::string> split_lines(const std::string &text);

// Stand-in and fake reset; one device "qydev0" listed. Every run must leave
// no device list and no context behind.
class RdmaToolTest : public ::testing::Test {
protected:
	void SetUp() override;
	void TearDown() override;
};

} // namespace rdma_test

#endif
