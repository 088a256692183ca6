uniform sampler2D tex;

in vec2 f_tex_coord;

out vec4 color;

void main()
{
	float ambient = texture(tex, f_tex_coord).r;
	color = vec4(ambient, ambient, ambient, 1.0);
}
