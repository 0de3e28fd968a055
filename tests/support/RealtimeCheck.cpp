/*
 * Counts allocations and blocking lock calls made on threads inside a ScopedRealtime. Each scope
 * sets a thread-local flag; when the check is compiled in, replacements for the C allocator,
 * operator new and delete, and four pthread and semaphore entry points call note() first and then
 * forward to glibc's functions or to the next definition found by dlsym. A call on a flagged
 * thread increments a process-wide counter and keeps the name of the first such call until
 * reset().
 */
#include "RealtimeCheck.h"

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

#if TAMBER_RT_CHECK
 #include <dlfcn.h>
 #include <pthread.h>
 #include <semaphore.h>
#endif

namespace rtcheck
{
    namespace
    {
        // Per thread, so calls made on other threads are not counted.
        thread_local bool inRealtime = false;
        std::atomic<int> violationCount { 0 };
        std::atomic<const char*> firstWhat { nullptr };

        [[maybe_unused]] inline void noteIfRealtime (const char* what) noexcept
        {
            if (! inRealtime)
                return;

            const char* expected = nullptr;
            // Only the first caller since reset finds nullptr and stores its name; later ones
            // leave it as it is.
            firstWhat.compare_exchange_strong (expected, what);
            violationCount.fetch_add (1);
        }
    }

    bool available() { return TAMBER_RT_CHECK != 0; }
    int violations() { return violationCount.load(); }
    const char* firstViolation() { auto* w = firstWhat.load(); return w != nullptr ? w : ""; }

    void reset()
    {
        violationCount.store (0);
        firstWhat.store (nullptr);
    }

    // Saving the previous flag lets scopes nest: an inner scope's end does not clear an outer one.
    ScopedRealtime::ScopedRealtime() : previous (inRealtime) { inRealtime = true; }
    ScopedRealtime::~ScopedRealtime() { inRealtime = previous; }

#if TAMBER_RT_CHECK
    void note (const char* what) noexcept { noteIfRealtime (what); }
#endif
}

#if TAMBER_RT_CHECK
// glibc's own entry points, which these replacements forward to.
extern "C" void* __libc_malloc (size_t);
extern "C" void* __libc_calloc (size_t, size_t);
extern "C" void* __libc_realloc (void*, size_t);
extern "C" void* __libc_memalign (size_t, size_t);
extern "C" void __libc_free (void*);

extern "C"
{
    void* malloc (size_t size)
    {
        rtcheck::note ("malloc");
        return __libc_malloc (size);
    }

    void* calloc (size_t count, size_t size)
    {
        rtcheck::note ("calloc");
        return __libc_calloc (count, size);
    }

    void* realloc (void* p, size_t size)
    {
        rtcheck::note ("realloc");
        return __libc_realloc (p, size);
    }

    void free (void* p)
    {
        // free(nullptr) does nothing, so it is not counted.
        if (p != nullptr)
            rtcheck::note ("free");
        __libc_free (p);
    }

    void* memalign (size_t alignment, size_t size)
    {
        rtcheck::note ("memalign");
        return __libc_memalign (alignment, size);
    }

    void* aligned_alloc (size_t alignment, size_t size)
    {
        rtcheck::note ("aligned_alloc");
        return __libc_memalign (alignment, size);
    }

    int posix_memalign (void** out, size_t alignment, size_t size)
    {
        rtcheck::note ("posix_memalign");
        void* p = __libc_memalign (alignment, size);
        // A null result is reported through the return value, and *out is left untouched.
        if (p == nullptr)
            return 12; // ENOMEM
        *out = p;
        return 0;
    }
}

namespace
{
    template <typename Fn>
    Fn realFunction (const char* name)
    {
        // RTLD_NEXT finds the next definition of the name in library search order after this one.
        return reinterpret_cast<Fn> (dlsym (RTLD_NEXT, name));
    }
}

extern "C"
{
    int pthread_mutex_lock (pthread_mutex_t* m)
    {
        // The static local resolves the real function once, on the first call.
        static auto real = realFunction<int (*) (pthread_mutex_t*)> ("pthread_mutex_lock");
        rtcheck::note ("pthread_mutex_lock");
        return real (m);
    }

    int pthread_rwlock_rdlock (pthread_rwlock_t* l)
    {
        static auto real = realFunction<int (*) (pthread_rwlock_t*)> ("pthread_rwlock_rdlock");
        rtcheck::note ("pthread_rwlock_rdlock");
        return real (l);
    }

    int pthread_rwlock_wrlock (pthread_rwlock_t* l)
    {
        static auto real = realFunction<int (*) (pthread_rwlock_t*)> ("pthread_rwlock_wrlock");
        rtcheck::note ("pthread_rwlock_wrlock");
        return real (l);
    }

    int sem_wait (sem_t* s)
    {
        static auto real = realFunction<int (*) (sem_t*)> ("sem_wait");
        rtcheck::note ("sem_wait");
        return real (s);
    }
}

// operator new and delete go through malloc and free above, so they are counted there.
void* operator new (size_t size)
{
    // A zero-size request is made one byte, so new still returns a distinct non-null pointer.
    if (void* p = malloc (size > 0 ? size : 1))
        return p;
    throw std::bad_alloc();
}

void* operator new[] (size_t size) { return operator new (size); }
// The nothrow forms return nullptr instead of throwing.
void* operator new (size_t size, const std::nothrow_t&) noexcept { return malloc (size > 0 ? size : 1); }
void* operator new[] (size_t size, const std::nothrow_t&) noexcept { return malloc (size > 0 ? size : 1); }
void operator delete (void* p) noexcept { free (p); }
void operator delete[] (void* p) noexcept { free (p); }
void operator delete (void* p, size_t) noexcept { free (p); }
void operator delete[] (void* p, size_t) noexcept { free (p); }

void* operator new (size_t size, std::align_val_t a)
{
    size_t alignment = static_cast<size_t> (a);
    // The size is rounded up to a multiple of the alignment, as aligned_alloc requires: 100 bytes
    // at alignment 64 become 128.
    if (void* p = aligned_alloc (alignment, (size + alignment - 1) / alignment * alignment))
        return p;
    throw std::bad_alloc();
}

void* operator new[] (size_t size, std::align_val_t a) { return operator new (size, a); }
void operator delete (void* p, std::align_val_t) noexcept { free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { free (p); }
void operator delete (void* p, size_t, std::align_val_t) noexcept { free (p); }
void operator delete[] (void* p, size_t, std::align_val_t) noexcept { free (p); }
#endif
