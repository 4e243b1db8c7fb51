// P/Invoke declarations of libVelquor's five exports, for C# and the other
// .NET languages.
//
// Every export takes byte buffers that the caller owns and returns 0, or -1
// when a buffer is null. No buffer size is passed: each buffer must have at
// least the room below (the sizes of velquor.h). A probe that finds nothing
// still returns 0 and leaves the empty text. Texts are 8-bit, in the
// system's ANSI code page, NUL-terminated.
using System;
using System.Runtime.InteropServices;

namespace Velquor
{
    public static class NativeMethods
    {
        // libVelquor.dll on Windows (64-bit processes only); libVelquor.so
        // on Linux.
        public const string Library = "libVelquor";

        public const int SerialBufferSize = 64;
        public const int ModelBufferSize = 64;
        public const int MacBufferSize = 18;
        public const int ComputerNameBufferSize = 16;
        public const int SignatureBufferSize = 33;
        // Room needed behind the text already in the report buffer.
        public const int ReportExtraSize = 4515;

        [DllImport(Library, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int HD_GetHDSerial([Out] byte[] serial, [Out] byte[] model);

        [DllImport(Library, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int HD_GetMACAddr([Out] byte[] mac);

        [DllImport(Library, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int HD_GetComputerName([Out] byte[] name);

        [DllImport(Library, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int HD_Velquor([Out] byte[] signature);

        // The report is appended behind the NUL-terminated text that the
        // buffer already holds, so the buffer goes in as well as out.
        [DllImport(Library, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
        public static extern int SYS_GetUserPCInfo([In, Out] byte[] report);
    }

    // The exports with buffers of the right sizes and their texts decoded.
    public static class MachineInfo
    {
        public static string ComputerName()
        {
            var name = new byte[NativeMethods.ComputerNameBufferSize];
            Check(NativeMethods.HD_GetComputerName(name), "HD_GetComputerName");
            return Text(name);
        }

        public static void Disk(out string serial, out string model)
        {
            var serialBuffer = new byte[NativeMethods.SerialBufferSize];
            var modelBuffer = new byte[NativeMethods.ModelBufferSize];
            Check(NativeMethods.HD_GetHDSerial(serialBuffer, modelBuffer), "HD_GetHDSerial");
            serial = Text(serialBuffer);
            model = Text(modelBuffer);
        }

        public static string MacAddress()
        {
            var mac = new byte[NativeMethods.MacBufferSize];
            Check(NativeMethods.HD_GetMACAddr(mac), "HD_GetMACAddr");
            return Text(mac);
        }

        public static string Signature()
        {
            var signature = new byte[NativeMethods.SignatureBufferSize];
            Check(NativeMethods.HD_Velquor(signature), "HD_Velquor");
            return Text(signature);
        }

        // The report alone: the buffer starts with the empty text.
        public static string Report()
        {
            var report = new byte[NativeMethods.ReportExtraSize];
            Check(NativeMethods.SYS_GetUserPCInfo(report), "SYS_GetUserPCInfo");
            return Text(report);
        }

        static void Check(int result, string export)
        {
            if (result != 0) throw new InvalidOperationException(export + " returned " + result);
        }

        // The text up to its NUL, decoded from the ANSI code page.
        static string Text(byte[] buffer)
        {
            GCHandle pinned = GCHandle.Alloc(buffer, GCHandleType.Pinned);
            try
            {
                return Marshal.PtrToStringAnsi(pinned.AddrOfPinnedObject()) ?? "";
            }
            finally
            {
                pinned.Free();
            }
        }
    }
}
