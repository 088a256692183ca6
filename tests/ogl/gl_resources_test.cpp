/*
 * Tests texture, polygon buffer, framebuffer and texture buffer objects in a real GL context. Some
 * tests replace one loaded GL function pointer with a lambda that records its call in g_calls.
 * TearDown puts the system functions back and clears the record. Moves are checked so that each GL
 * object is freed once and moved-from objects do nothing.
 */
#include "gl_test_window.h"

#include "ogl/framebuffer.h"
#include "ogl/polygon_buffer.h"
#include "ogl/texture.h"
#include "ogl/texture_buffer.h"

#include <string>
#include <vector>

namespace Varkhold
{
namespace
{

// Calls recorded by the replacement functions, in order.
std::vector<std::string> g_calls;

// Counting stand-ins for one base OpenGL function at a time, put back at the end of the test.
class GLResourcesTest : public TestSupport::GLTestWindow
{
protected:
	void TearDown() override
	{
		glTexParameteri = ::glTexParameteri;
		glDeleteTextures = ::glDeleteTextures;
		glDrawArrays = ::glDrawArrays;
		glDrawElements = ::glDrawElements;
		g_calls.clear();
	}

	static void CountTexParameters()
	{
		// Records the parameter and still forwards it, using the 2D texture target.
		glTexParameteri = [](GLenum, GLenum name, GLint value) {
			g_calls.push_back("param " + std::to_string(name) + " " + std::to_string(value));
			::glTexParameteri(GL_TEXTURE_2D, name, value);
		};
	}
	static void CountDeletes()
	{
		glDeleteTextures = [](GLsizei n, const GLuint* ids) {
			// Records only the first id, which is enough for single deletes.
			g_calls.push_back("delete " + std::to_string(ids[0]));
			::glDeleteTextures(n, ids);
		};
	}
	static void CountDraws()
	{
		// Draws are only recorded, never sent to GL.
		glDrawArrays = [](GLenum, GLint, GLsizei count) { g_calls.push_back("arrays " + std::to_string(count)); };
		glDrawElements = [](GLenum, GLsizei count, GLenum, const void*) {
			g_calls.push_back("elements " + std::to_string(count));
		};
	}
};

TEST_F(GLResourcesTest, TextureParametersAreSentOnlyWhenChanged)
{
	CountTexParameters();
	Texture texture(PixelFormat::RGBA8, 4, 4);
	texture.SetWrapMode(TextureWrapMode::Repeat);
	texture.SetFiltration(TextureFiltration::NearestMipmapLinear, TextureFiltration::Linear);
	texture.SetCompareMode(TextureCompareMode::None);
	// These values equal a new texture's settings, so no parameter is sent.
	EXPECT_TRUE(g_calls.empty());

	texture.SetWrapMode(TextureWrapMode::ClampToEdge);
	texture.SetWrapMode(TextureWrapMode::ClampToEdge);
	// The first change sets the s and t wrap once each. The repeat is unchanged and sends nothing.
	EXPECT_EQ(g_calls.size(), 2u) << "wrap s and t once";
	g_calls.clear();
	texture.SetFiltration(TextureFiltration::Nearest, TextureFiltration::Linear);
	// Only the minifying filter changed, so only it is sent.
	EXPECT_EQ(g_calls, std::vector<std::string>{"param " + std::to_string(GL_TEXTURE_MIN_FILTER) + " " + std::to_string(GL_NEAREST)});
}

TEST_F(GLResourcesTest, MovingTexturesFreesEachOnce)
{
	CountDeletes();
	std::vector<Texture> textures;
	for (int i = 0; i < 20; ++i)
		textures.emplace_back(PixelFormat::R8, 2, 2);
	// Growing the vector moves the textures without freeing any.
	EXPECT_TRUE(g_calls.empty()) << "growing the list deletes nothing";

	const uint32_t old_id = textures[0].Id();
	textures[0] = Texture(PixelFormat::RGBA8, 1, 1);
	// Assigning over a texture frees its old object exactly once.
	EXPECT_EQ(g_calls, std::vector<std::string>{"delete " + std::to_string(old_id)});
	Texture taken(std::move(textures[1]));
	EXPECT_TRUE(textures[1].IsEmpty());
	EXPECT_EQ(textures[1].Width(), 0u);
	EXPECT_EQ(taken.Width(), 2u);
}

TEST_F(GLResourcesTest, PolygonBufferDrawsVerticesOrIndices)
{
	CountDraws();
	PolygonBuffer empty;
	// A buffer with no data draws nothing.
	empty.Draw();
	EXPECT_TRUE(g_calls.empty());

	const uint8_t vertices[36] = {};
	PolygonBuffer buffer;
	// 36 bytes at a 12-byte stride make 3 vertices, hence arrays 3.
	buffer.VertexData(vertices, sizeof(vertices), 12);
	buffer.Draw();
	const uint16_t indices[6] = {0, 1, 2, 2, 1, 0};
	// Once indices are set, drawing uses the 6 indices instead.
	buffer.IndexData(indices, sizeof(indices), GL_UNSIGNED_SHORT, GL_TRIANGLES);
	buffer.Draw();
	EXPECT_EQ(g_calls, (std::vector<std::string>{"arrays 3", "elements 6"}));

	PolygonBuffer moved(std::move(buffer));
	g_calls.clear();
	// The moved-from buffer draws nothing; only the moved one draws.
	buffer.Draw();
	moved.Draw();
	EXPECT_EQ(g_calls, std::vector<std::string>{"elements 6"});
}

TEST_F(GLResourcesTest, FramebufferRendersIntoItsTexturesAndGivesBackTheScreen)
{
	Framebuffer framebuffer({PixelFormat::RGBA8, PixelFormat::RGBA8}, PixelFormat::Depth24Stencil8, 16, 8);
	EXPECT_EQ(framebuffer.GetTextures().size(), 2u);
	EXPECT_TRUE(framebuffer.GetDepthTexture().IsDepthTexture());
	// Creating the framebuffer leaves the screen viewport in place.
	EXPECT_EQ(GetCurrentViewportWidth(), unsigned(Width())) << "made, not bound";

	framebuffer.Bind();
	EXPECT_EQ(GetCurrentViewportWidth(), 16u);
	GLint attachment = 0;
	::glGetIntegerv(GL_DRAW_BUFFER1, &attachment);
	// The second colour texture is wired to the second draw buffer.
	EXPECT_EQ(attachment, GL_COLOR_ATTACHMENT1);
	Clear(0.0f, 1.0f, 0.0f);
	::glReadBuffer(GL_COLOR_ATTACHMENT1);
	EXPECT_EQ(ReadPixel(3, 3, 8), 0x00FF00u);

	SetScreenFramebufferSize(100, 50);
	// Setting the screen size while the framebuffer is bound does not touch the viewport.
	EXPECT_EQ(GetCurrentViewportWidth(), 16u) << "only the stored screen size changes";
	framebuffer = Framebuffer();
	// Destroying the bound framebuffer restores the screen with the stored 100 by 50 size and
	// binds framebuffer 0.
	EXPECT_EQ(GetCurrentViewportWidth(), 100u);
	EXPECT_EQ(GetCurrentViewportHeight(), 50u);
	GLint bound = -1;
	::glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
	EXPECT_EQ(bound, 0);
}

TEST_F(GLResourcesTest, TooManyColourFormatsAreCut)
{
	// Forty colour formats are cut down to c_max_color_attachments. An Unknown depth format yields
	// no depth texture.
	Framebuffer framebuffer(std::vector<PixelFormat>(40, PixelFormat::R8), PixelFormat::Unknown, 2, 2);
	EXPECT_EQ(framebuffer.GetTextures().size(), Framebuffer::c_max_color_attachments);
	EXPECT_TRUE(framebuffer.GetDepthTexture().IsEmpty());
}

TEST_F(GLResourcesTest, TextureBufferOwnsItsObjects)
{
	const uint8_t data[16] = {1, 2, 3};
	TextureBuffer buffer(PixelFormat::R8UI, sizeof(data), data);
	EXPECT_FALSE(buffer.IsEmpty());
	TextureBuffer moved;
	moved = std::move(buffer);
	// The moved-from buffer no longer owns objects.
	EXPECT_TRUE(buffer.IsEmpty());
	moved.Bind(1);
	::glActiveTexture(GL_TEXTURE0);
	EXPECT_EQ(::glGetError(), GLenum(GL_NO_ERROR));
}

TEST(PixelFormatTest, OutOfRangeFormatsMapToZero)
{
	// 0 and 41 are both outside the known formats and map to 0.
	EXPECT_EQ(GetGLInternalFormat(PixelFormat(0)), 0u);
	EXPECT_EQ(GetGLInternalFormat(PixelFormat(41)), 0u);
	EXPECT_EQ(GetGLType(PixelFormat::Depth24Stencil8), GLenum(GL_UNSIGNED_INT_24_8));
	EXPECT_EQ(GetGLInternalFormat(PixelFormat::RGBA16F), GLenum(GL_RGBA16F));
	EXPECT_EQ(GetGLType(PixelFormat::RGBA16F), GLenum(GL_FLOAT));
}

} // namespace
} // namespace Varkhold
