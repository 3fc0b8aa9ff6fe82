/*
 * Runs a tool's entry point in-process with descriptors 1 and 2 pointed at anonymous memory files,
 * then reads both files back into an Outcome. Argv owns its strings and keeps a matching pointer
 * array ending in nullptr. ScratchDir makes a unique temporary folder and removes it recursively
 * when destroyed. The fixture resets both fakes and lists one device in SetUp, and TearDown checks
 * that no device list or context was left open.
 */
#include "rdma_test_support.h"

#include <ibverbs_fake.h>
#include <jrdma/jrdma_test.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace rdma_test {

namespace {

std::string drain(int fd)
{
	std::string text;
	// The captured output left the file offset at the end, so without rewinding read would return
	// nothing.
	lseek(fd, 0, SEEK_SET);
	char buf[65536];
	for (ssize_t n; (n = read(fd, buf, sizeof(buf))) > 0;)
		text.append(buf, static_cast<size_t>(n));
	close(fd);
	return text;
}

} // namespace

Outcome capture(const std::function<int()> &fn)
{
	// Flushing before the swap sends text already buffered by stdio to the real streams instead of
	// the memory files.
	std::fflush(stdout);
	std::fflush(stderr);
	const int out_fd = memfd_create("captured-out", MFD_CLOEXEC);
	const int err_fd = memfd_create("captured-err", MFD_CLOEXEC);
	const int saved_out = dup(STDOUT_FILENO);
	const int saved_err = dup(STDERR_FILENO);
	dup2(out_fd, STDOUT_FILENO);
	dup2(err_fd, STDERR_FILENO);
	const int status = fn();
	// A second flush moves text that fn left in stdio buffers into the memory files before the
	// real descriptors come back.
	std::fflush(stdout);
	std::fflush(stderr);
	dup2(saved_out, STDOUT_FILENO);
	dup2(saved_err, STDERR_FILENO);
	close(saved_out);
	close(saved_err);
	return Outcome{status, drain(out_fd), drain(err_fd)};
}

Argv::Argv(std::initializer_list<std::string> words) : words_(words) { build(); }

Argv::Argv(std::vector<std::string> words) : words_(std::move(words)) { build(); }

void Argv::build()
{
	// These pointers refer to the strings in words_, so words_ must not change after build runs.
	for (std::string &w : words_)
		ptrs_.push_back(w.data());
	ptrs_.push_back(nullptr);
}

ScratchDir::ScratchDir()
{
	std::string templ = (std::filesystem::temp_directory_path() / "rdma_tools_XXXXXX").string();
	if (mkdtemp(templ.data()) == nullptr)
		throw std::runtime_error("mkdtemp failed");
	dir_ = templ;
}

ScratchDir::~ScratchDir()
{
	std::error_code ec;
	std::filesystem::remove_all(dir_, ec);
}

std::string ScratchDir::write(const std::string &name, const std::string &text) const
{
	const std::string p = path(name);
	std::ofstream(p, std::ios::binary) << text;
	return p;
}

std::string read_file(const std::string &path)
{
	std::ifstream in(path, std::ios::binary);
	std::stringstream ss;
	ss << in.rdbuf();
	return ss.str();
}

std::vector<std::string> split_lines(const std::string &text)
{
	std::vector<std::string> lines;
	std::istringstream in(text);
	for (std::string line; std::getline(in, line);)
		lines.push_back(line);
	return lines;
}

void RdmaToolTest::SetUp()
{
	jrdma_test_reset();
	ibv_fake_reset();
	const ibv_fake_device dev{"qydev0", 0x16c3, 1};
	ibv_fake_set_devices(&dev, 1);
}

void RdmaToolTest::TearDown()
{
	// Each count is opened minus freed, so a tool that returns early without cleanup shows up
	// here.
	EXPECT_EQ(ibv_fake_lists_outstanding(), 0) << "a device list was not freed";
	EXPECT_EQ(ibv_fake_contexts_outstanding(), 0) << "a device was not closed";
}

} // namespace rdma_test
